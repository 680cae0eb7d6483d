// The Windows screensaver's backend: a window of its own class, full screen or in a preview,
// drawn into with the GDI's own stretch by a whole factor, answering its messages.
#include "display/win32_saver.h"

#include <windows.h>

#include "display/display.h"
#include "display/frame_scale.h"
#include "display/monitor_layout.h"
#include "display/saver_window_rules.h"
#include "display/win32_frame_header.h"

namespace {

constexpr char kClassName[] = "flyover saver";
constexpr char kTitle[] = "flyover";

// Set by ChooseSaverTarget and OpenDisplay, and kept for the whole run.
HWND previewParent;
bool fitFrame;
HWND window;
HDC deviceContext;
BITMAPINFO frameHeader;
std::int32_t frameWidth;
std::int32_t frameHeight;
PointerPlace cursorStart;
bool cursorStartKnown;
bool ended;
// Where the frames stand: one placement per monitor full screen, one for a preview. Laid out
// again when the area's size changes or the monitors do.
MonitorPlacement placements[kMaxMonitors];
int placementCount;
RECT laidOutArea;
bool layoutStale;

// Ends the saver: its window goes, and QuitRequested answers true from now on.
void EndSaver() {
    if (window != nullptr) {
        DestroyWindow(window);
    }
    ended = true;
}

// Whether `message` is a key or a mouse button going down.
bool IsUserInput(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return true;
        default:
            return false;
    }
}

// Whether the pointer is now more than a few pixels from where it was at the window's first
// mouse move, which every window gets when it appears under the pointer.
// NOTE: under Wine, GetCursorPos before the window has seen any pointer event can give a place
// the pointer has since left, so the place where it stands is taken from that first move.
bool CursorMovedAway() {
    POINT now;
    GetCursorPos(&now);
    if (!cursorStartKnown) {
        cursorStart = PointerPlace{now.x, now.y};
        cursorStartKnown = true;
        return false;
    }
    return PointerMovedAway(cursorStart, PointerPlace{now.x, now.y});
}

LRESULT CALLBACK SaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool fullScreen = previewParent == nullptr;
    if (fullScreen && (IsUserInput(message) || (message == WM_MOUSEMOVE && CursorMovedAway()))) {
        EndSaver();
        return 0;
    }
    switch (message) {
        case WM_SETCURSOR:
            if (fullScreen) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_PAINT: {
            // The next frame repaints the whole window within a frame interval.
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_DISPLAYCHANGE:
            if (fullScreen) {
                SetWindowPos(hwnd, nullptr, GetSystemMetrics(SM_XVIRTUALSCREEN),
                             GetSystemMetrics(SM_YVIRTUALSCREEN),
                             GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             GetSystemMetrics(SM_CYVIRTUALSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
                layoutStale = true;
            }
            break;
        case WM_CLOSE:
            EndSaver();
            return 0;
        case WM_DESTROY:
            window = nullptr;
            ended = true;
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;  // one device context, kept with its stretch mode
    windowClass.lpfnWndProc = SaverProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    // A second window in the same process, as in the tests, finds the class registered.
    return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateSaverWindow(HINSTANCE instance) {
    if (previewParent != nullptr) {
        RECT client;
        if (!IsWindow(previewParent) || !GetClientRect(previewParent, &client)) {
            return nullptr;
        }
        return CreateWindowExA(0, kClassName, kTitle, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                               client.bottom, previewParent, nullptr, instance, nullptr);
    }
    // The virtual screen spans every monitor; its origin may lie left of or above (0, 0).
    return CreateWindowExA(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, kTitle, WS_POPUP | WS_VISIBLE,
        GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
        nullptr, instance, nullptr);
}

// The size of the area the frames fill: a preview follows its parent's client area.
RECT FillArea() {
    RECT area;
    if (previewParent != nullptr && GetClientRect(previewParent, &area)) {
        RECT own;
        GetClientRect(window, &own);
        if (SizeChanged(AreaSize{own.right, own.bottom}, AreaSize{area.right, area.bottom})) {
            SetWindowPos(window, nullptr, 0, 0, area.right, area.bottom,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return area;
    }
    GetClientRect(window, &area);
    return area;
}

// The monitors found so far, in screen coordinates.
struct MonitorList {
    ScreenRect rects[kMaxMonitors];
    int count;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM context) {
    auto& list = *reinterpret_cast<MonitorList*>(context);
    list.rects[list.count++] =
        ScreenRect{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    return list.count < kMaxMonitors;
}

// Places the frames in `area` (the window's client area) again when its size or the monitors
// changed since the last time, and clears the window to black for them.
void LayOutFrames(const RECT& area) {
    if (!layoutStale && !SizeChanged(AreaSize{laidOutArea.right, laidOutArea.bottom},
                                     AreaSize{area.right, area.bottom})) {
        return;
    }
    MonitorList monitors{};
    if (previewParent == nullptr) {
        EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
        // From screen coordinates to the window's, whose origin is the virtual screen's.
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        for (int i = 0; i < monitors.count; ++i) {
            monitors.rects[i].x -= origin.x;
            monitors.rects[i].y -= origin.y;
        }
    }
    placementCount = LayOutMonitors(monitors.rects, monitors.count, area.right, area.bottom,
                                    fitFrame, frameWidth, frameHeight, placements);
    PatBlt(deviceContext, 0, 0, area.right, area.bottom, BLACKNESS);
    laidOutArea = area;
    layoutStale = false;
}

// NOTE: Windows stretches the windows of a program that does not say it knows the screen's scale
// (any setting above 100%) by a blur of its own; a program that says so gets the screen's real
// pixels. The call is looked up, as Windows before Vista lacks it.
void UseRealPixels() {
    using SetAwareFn = BOOL(WINAPI*)();
    if (const HMODULE user32 = GetModuleHandleA("user32.dll")) {
        if (const auto setAware = reinterpret_cast<SetAwareFn>(
                reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")))) {
            setAware();
        }
    }
}

}  // namespace

void ChooseSaverTarget(const SaverTarget& target) {
    // NOTE: a window handle is 32 bits wide in every process, so the decimal number that Windows
    // passes is the whole handle.
    previewParent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(target.preview));
    fitFrame = target.fit;
}

bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // The saver's window is placed by what it covers, not by the program's window position.
    (void)x;
    (void)y;
    ended = false;
    cursorStartKnown = false;
    layoutStale = true;
    UseRealPixels();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterSaverClass(instance)) {
        return false;
    }
    window = CreateSaverWindow(instance);
    if (window == nullptr) {
        return false;
    }
    deviceContext = GetDC(window);
    // Whole factors only: every screen pixel shows exactly the frame pixel it covers.
    SetStretchBltMode(deviceContext, COLORONCOLOR);
    frameWidth = width;
    frameHeight = height;
    FillFrameHeader(frameHeader, width, height);
    return true;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    if (window == nullptr) {
        return;
    }
    LayOutFrames(FillArea());
    for (int i = 0; i < placementCount; ++i) {
        const ScreenRect& area = placements[i].area;
        const FrameScale& scale = placements[i].scale;
        // A covering frame is cropped at its monitor's edges, not drawn onto the next monitor.
        IntersectClipRect(deviceContext, area.x, area.y, area.x + area.width, area.y + area.height);
        StretchDIBits(deviceContext, area.x + scale.x, area.y + scale.y, frameWidth * scale.factor,
                      frameHeight * scale.factor, 0, 0, frameWidth, frameHeight, framebuffer,
                      &frameHeader, DIB_RGB_COLORS, SRCCOPY);
        SelectClipRgn(deviceContext, nullptr);
    }
}

bool QuitRequested() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
    // A preview ends with its parent, which destroys the saver's window with it; a parent in
    // another process may also vanish without that.
    if (!ended && previewParent != nullptr && !IsWindow(previewParent)) {
        EndSaver();
    }
    return ended;
}

std::uint32_t SteerKeysDown() {
    // A screensaver is watched, not steered.
    return 0;
}

void SleepUntilTick(std::uint32_t tick) {
    const std::int32_t ms = static_cast<std::int32_t>(tick - ReadTick());
    // NOTE: the wait and GetTickCount both move in steps of the system timer (about 15.6 ms
    // by default), so frames come at the first tick past 20 ms, as with a busy poll.
    MsgWaitForMultipleObjectsEx(0, nullptr, ms > 0 ? static_cast<DWORD>(ms) : 0, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}
