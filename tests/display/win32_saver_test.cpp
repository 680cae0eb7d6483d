// The screensaver's window backend inside one Windows process, on a 24-bit screen: the preview's
// child window holds the frame scaled to cover it and follows its size, the full-screen window
// ends on the input that should end it and on nothing else, and the program's folder is found.
// Run by saver_test.sh under Wine on its Xvfb screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/win32_saver.h"
#include "tools/harness/preview_window.h"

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

TEST(Win32Saver, PreviewCoversItsWindowAndFollowsItsSize) {
    const HWND parent = MakePreviewWindow("saver test parent", DefWindowProcA, 300, 200);
    ASSERT_NE(parent, nullptr);
    ChooseSaverWindow(HandleOf(parent));
    ASSERT_TRUE(OpenDisplay(0, 0, kSize, kSize));
    const HWND child = GetWindow(parent, GW_CHILD);
    ASSERT_NE(child, nullptr);
    const std::vector<std::uint32_t> frame = TestFrame();

    // The smallest whole factor that covers the window, centred, the left and top taking the
    // odd pixel of what is cropped.
    struct Size {
        int width, height, factor, x, y;
    };
    constexpr Size kSizes[] = {
        {300, 200, 2, -106, -156}, {600, 300, 3, -84, -234},  // grown: the child follows
        {100, 51, 1, -78, -103},                              // smaller than the frame
        {256, 256, 1, 0, 0},                                  // the frame's own size
        {257, 100, 2, -128, -206},                            // one pixel wider needs the factor 2
    };
    for (const Size& s : kSizes) {
        ResizeAndSettle(parent, s.width, s.height);
        EXPECT_FALSE(QuitRequested());
        PresentFrame(frame.data());
        RECT client;
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, s.width);
        EXPECT_EQ(client.bottom, s.height);
        const std::vector<std::uint32_t> shown = ReadClient(child, s.width, s.height);
        int wrong = 0;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                const int column = (x - s.x) / s.factor;
                const int rowFromTop = (y - s.y) / s.factor;
                const std::uint32_t expected =
                    frame[(kSize - 1 - rowFromTop) * kSize + column] & 0xFFFFFFu;
                wrong += shown[y * s.width + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << s.width << "x" << s.height;
    }

    DestroyWindow(parent);
    EXPECT_TRUE(QuitRequested());
}

TEST(Win32Saver, PreviewOfNoWindowDoesNotOpen) {
    ChooseSaverWindow(1);  // no window has this handle
    EXPECT_FALSE(OpenDisplay(0, 0, kSize, kSize));
}

TEST(Win32Saver, FullScreenEndsOnInputAndOnClose) {
    struct Case {
        const char* what;
        UINT message;
        int moveBy;  // the pointer's move before the message, along both axes
        bool ends;
    };
    constexpr Case kCases[] = {
        {"a key", WM_KEYDOWN, 0, true},
        {"a key with Alt", WM_SYSKEYDOWN, 0, true},
        {"the left button", WM_LBUTTONDOWN, 0, true},
        {"the right button", WM_RBUTTONDOWN, 0, true},
        {"the middle button", WM_MBUTTONDOWN, 0, true},
        {"a side button", WM_XBUTTONDOWN, 0, true},
        {"a close", WM_CLOSE, 0, true},
        {"a key let go", WM_KEYUP, 0, false},
        {"a move of 4 pixels", WM_MOUSEMOVE, 4, false},
        {"a move of 5 pixels", WM_MOUSEMOVE, 5, true},
        {"a move of 5 pixels back", WM_MOUSEMOVE, -5, true},
    };
    for (const Case& c : kCases) {
        SetCursorPos(200, 200);
        ChooseSaverWindow(0);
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
        EXPECT_FALSE(QuitRequested()) << c.what;
        SetCursorPos(200 + c.moveBy, 200 + c.moveBy);
        SendMessageA(window, c.message, 0, 0);
        EXPECT_EQ(QuitRequested(), c.ends) << c.what;
        if (!c.ends) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            EXPECT_TRUE(QuitRequested());
        }
        EXPECT_FALSE(IsWindow(window)) << c.what;
    }
}

TEST(Win32Saver, ProgramFolderIsTheRunningProgramsWithItsSeparator) {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof program);
    char folder[MAX_PATH];
    const std::size_t size = ProgramFolder(folder, sizeof folder);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(std::strlen(folder), size);
    EXPECT_EQ(folder[size - 1], '\\');
    EXPECT_EQ(std::strncmp(folder, program, size), 0);
    EXPECT_EQ(std::strchr(program + size, '\\'), nullptr);
    // A path that does not fit, even by its terminating zero, gives no folder.
    EXPECT_EQ(ProgramFolder(folder, length), 0u);
    EXPECT_EQ(ProgramFolder(folder, 1), 0u);
    EXPECT_NE(ProgramFolder(folder, length + 1), 0u);
}

}  // namespace
