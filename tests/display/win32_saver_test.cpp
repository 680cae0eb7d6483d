// The screensaver's window backend inside one Windows process, on a 24-bit screen: the preview's
// child window holds the frame scaled to cover or fit it and follows its size, the full-screen
// window holds one scaled frame on each monitor and ends on the input that should end it and on
// nothing else. Run by saver_test.sh under Wine on its Xvfb
// screen, and by monitors_test.sh on a screen of two monitors, with FLYOVER_EXPECTED_MONITORS
// set to the number the test must find.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "display/display.h"
#include "display/frame_scale.h"
#include "display/win32_saver.h"
#include "tests/harness/preview_window.h"

namespace {

constexpr std::int32_t kSize = 256;

// A frame in which every pixel differs from every other.
std::vector<std::uint32_t> TestFrame() {
    std::vector<std::uint32_t> frame(kSize * kSize);
    for (std::uint32_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t column = i % kSize;
        const std::uint32_t row = i / kSize;
        // The top byte is not displayed.
        frame[i] = 0x77000000u | column << 16 | row << 8 | ((column * 3 + row * 5) & 0xFFu);
    }
    return frame;
}

// The client area of `window`, width x height pixels, as 0xRRGGBB words, top row first.
std::vector<std::uint32_t> ReadClient(HWND window, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(window);
    const HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(words, words + static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFFu;
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

// Makes the client area of `window` width x height and waits until the window system agrees for
// a while: under a window manager an earlier size can come back from the X server afterwards.
void ResizeAndSettle(HWND window, int width, int height) {
    int steady = 0;
    for (int pass = 0; pass < 200 && steady < 5; ++pass) {
        RECT client;
        GetClientRect(window, &client);
        if (client.right == width && client.bottom == height) {
            ++steady;
        } else {
            steady = 0;
            SetWindowPos(window, nullptr, 0, 0, width, height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

std::uint32_t HandleOf(HWND window) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

void DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

// How many pixels of the area of `shown` (a window `stride` pixels wide) at (left, top), width x
// height, differ from `frame` drawn `scale.factor` times larger at `scale` relative to that area,
// black around it.
int WrongPixels(const std::vector<std::uint32_t>& shown, int stride, int left, int top, int width,
                int height, const FrameScale& scale, const std::vector<std::uint32_t>& frame) {
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int fx = x - scale.x;
            const int fy = y - scale.y;
            std::uint32_t expected = 0;
            if (fx >= 0 && fy >= 0 && fx < kSize * scale.factor && fy < kSize * scale.factor) {
                const int rowFromTop = fy / scale.factor;
                expected = frame[(kSize - 1 - rowFromTop) * kSize + fx / scale.factor] & 0xFFFFFFu;
            }
            wrong += shown[static_cast<std::size_t>(top + y) * stride + left + x] != expected;
        }
    }
    return wrong;
}

TEST(Win32Saver, PreviewCoversOrFitsItsWindowAndFollowsItsSize) {
    // The frame's place: covering by the smallest whole factor, the left and top taking the odd
    // pixel of what is cropped; fitting by the largest, at least 1, centred on black.
    struct Size {
        int width, height, factor, x, y;
    };
    struct Case {
        bool fit;
        std::vector<Size> sizes;  // in turn, the child following each
    };
    const Case kCases[] = {
        {false,
         {
             {300, 200, 2, -106, -156},
             {600, 300, 3, -84, -234},   // grown
             {100, 51, 1, -78, -103},    // smaller than the frame
             {256, 256, 1, 0, 0},        // the frame's own size
             {257, 100, 2, -128, -206},  // one pixel wider needs the factor 2
             {257, 300, 2, -128, -106},  // taller only
             {400, 300, 2, -56, -106},   // wider only
         }},
        {true,
         {
             {600, 300, 1, 172, 22},
             {300, 200, 1, 22, -28},  // the bands where the frame stood before turn black
             {257, 400, 1, 0, 72},
             {257, 300, 1, 0, 22},    // shorter only
             {600, 300, 1, 172, 22},  // wider only
         }},
    };
    const std::vector<std::uint32_t> frame = TestFrame();
    for (const Case& c : kCases) {
        const HWND parent = MakePreviewWindow("saver test parent", DefWindowProcA, c.sizes[0].width,
                                              c.sizes[0].height);
        ASSERT_NE(parent, nullptr);
        ChooseSaverTarget({HandleOf(parent), c.fit});
        ASSERT_TRUE(OpenDisplay(0, 0, kSize, kSize));
        const HWND child = GetWindow(parent, GW_CHILD);
        ASSERT_NE(child, nullptr);
        for (const Size& s : c.sizes) {
            ResizeAndSettle(parent, s.width, s.height);
            EXPECT_FALSE(QuitRequested());
            PresentFrame(frame.data());
            RECT client;
            GetClientRect(child, &client);
            EXPECT_EQ(client.right, s.width);
            EXPECT_EQ(client.bottom, s.height);
            const std::vector<std::uint32_t> shown = ReadClient(child, s.width, s.height);
            EXPECT_EQ(WrongPixels(shown, s.width, 0, 0, s.width, s.height,
                                  FrameScale{s.factor, s.x, s.y}, frame),
                      0)
                << (c.fit ? "fit " : "cover ") << s.width << "x" << s.height;
        }
        DestroyWindow(parent);
        EXPECT_TRUE(QuitRequested());
    }
}

TEST(Win32Saver, PreviewOfNoWindowDoesNotOpen) {
    ChooseSaverTarget({1, false});  // no window has this handle
    EXPECT_FALSE(OpenDisplay(0, 0, kSize, kSize));
}

TEST(Win32Saver, FullScreenEndsOnInputAndOnClose) {
    struct Case {
        const char* what;
        UINT message;
        int moveX, moveY;  // the pointer's move before the message
        bool ends;
    };
    constexpr Case kCases[] = {
        {"a key", WM_KEYDOWN, 0, 0, true},
        {"a key with Alt", WM_SYSKEYDOWN, 0, 0, true},
        {"the left button", WM_LBUTTONDOWN, 0, 0, true},
        {"the right button", WM_RBUTTONDOWN, 0, 0, true},
        {"the middle button", WM_MBUTTONDOWN, 0, 0, true},
        {"a side button", WM_XBUTTONDOWN, 0, 0, true},
        {"the wheel", WM_MOUSEWHEEL, 0, 0, true},
        {"the wheel tilted", WM_MOUSEHWHEEL, 0, 0, true},
        {"a close", WM_CLOSE, 0, 0, true},
        {"a key let go", WM_KEYUP, 0, 0, false},
        {"a move of 4 pixels", WM_MOUSEMOVE, 4, 4, false},
        {"a move of 5 pixels", WM_MOUSEMOVE, 5, 5, true},
        {"a move of 5 pixels back", WM_MOUSEMOVE, -5, -5, true},
        {"a move of 5 pixels sideways only", WM_MOUSEMOVE, 5, 0, true},
        {"a move of 5 pixels up only", WM_MOUSEMOVE, 0, -5, true},
    };
    for (const Case& c : kCases) {
        SetCursorPos(200, 200);
        ChooseSaverTarget({0, false});
        ASSERT_TRUE(OpenDisplay(0, 0, kSize, kSize)) << c.what;
        const HWND window = FindWindowA("flyover saver", nullptr);
        ASSERT_NE(window, nullptr);
        RECT area;
        GetWindowRect(window, &area);
        EXPECT_EQ(area.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
        EXPECT_EQ(area.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
        EXPECT_EQ(area.right - area.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
        EXPECT_EQ(area.bottom - area.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
        EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        // The window's first mouse move, as it appears under the pointer, takes the start.
        SendMessageA(window, WM_MOUSEMOVE, 0, 0);
        EXPECT_FALSE(QuitRequested()) << c.what;
        SetCursorPos(200 + c.moveX, 200 + c.moveY);
        SendMessageA(window, c.message, 0, 0);
        EXPECT_EQ(QuitRequested(), c.ends) << c.what;
        if (!c.ends) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            EXPECT_TRUE(QuitRequested());
        }
        EXPECT_FALSE(IsWindow(window)) << c.what;
    }
}

// The monitors' rectangles in the coordinates of a window at the virtual screen's origin.
BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM context) {
    reinterpret_cast<std::vector<RECT>*>(context)->push_back(*rect);
    return TRUE;
}

TEST(Win32Saver, FullScreenShowsOneFrameOnEachMonitor) {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (const char* expected = std::getenv("FLYOVER_EXPECTED_MONITORS")) {
        ASSERT_EQ(monitors.size(), static_cast<std::size_t>(std::atoi(expected)));
    }
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const std::vector<std::uint32_t> frame = TestFrame();
    for (const bool fit : {false, true}) {
        SetCursorPos(left + 10, top + 10);
        ChooseSaverTarget({0, fit});
        ASSERT_TRUE(OpenDisplay(0, 0, kSize, kSize));
        const HWND window = FindWindowA("flyover saver", nullptr);
        ASSERT_NE(window, nullptr);
        // The pixels wrong on each monitor, then those lit on none. Until the window system has
        // shown the window (a window manager takes a while), what is drawn can be lost, so the
        // frame is drawn again until it is all there, for up to 10 s.
        std::vector<int> wrong;
        for (int pass = 0; pass < 500; ++pass) {
            DispatchWaitingMessages();
            PresentFrame(frame.data());
            const std::vector<std::uint32_t> shown = ReadClient(window, width, height);
            std::vector<bool> onMonitor(shown.size(), false);
            wrong.clear();
            for (const RECT& m : monitors) {
                const int w = m.right - m.left;
                const int h = m.bottom - m.top;
                const FrameScale scale =
                    fit ? ScaleToFit(w, h, kSize, kSize) : ScaleToCover(w, h, kSize, kSize);
                wrong.push_back(
                    WrongPixels(shown, width, m.left - left, m.top - top, w, h, scale, frame));
                for (int y = m.top - top; y < m.bottom - top; ++y) {
                    for (int x = m.left - left; x < m.right - left; ++x) {
                        onMonitor[static_cast<std::size_t>(y) * width + x] = true;
                    }
                }
            }
            int litOffMonitors = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                litOffMonitors += !onMonitor[i] && shown[i] != 0;
            }
            wrong.push_back(litOffMonitors);
            if (std::all_of(wrong.begin(), wrong.end(), [](int n) { return n == 0; })) {
                break;
            }
            Sleep(20);
        }
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            EXPECT_EQ(wrong[i], 0) << (fit ? "fit " : "cover ") << "on the monitor at "
                                   << monitors[i].left << "," << monitors[i].top;
        }
        EXPECT_EQ(wrong.back(), 0) << "pixels on no monitor lit";
        SendMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(QuitRequested());
    }
}

}  // namespace
