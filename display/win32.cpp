// The Win32 backend: a captionless topmost popup of the predefined "STATIC" class, drawn into
// with SetDIBitsToDevice, with no message loop; the tick is display/win32_tick.cpp's.
#include <windows.h>

#include <cstdint>

#include "display/display.h"
#include "display/win32_frame_header.h"

namespace {

// The frame header (all zero until filled) and the device context, set once by OpenDisplay and
// kept for the whole run.
BITMAPINFO frameHeader;
HDC deviceContext;
HWND programWindow;
// Set by the first SteerKeysDown call, which titles the window as steered.
bool steered = false;

struct VirtualKey {
    int code;
    std::uint32_t key;
};

// The keys for each steering key: the main keyboard's '+' key (with or without Shift) and the
// keypad's count as Faster, either '-' key as Slower.
constexpr VirtualKey kVirtualKeys[] = {
    {VK_LEFT, kKeyLeft},       {'A', kKeyLeft},           {VK_RIGHT, kKeyRight},
    {'D', kKeyRight},          {VK_UP, kKeyClimb},        {'W', kKeyClimb},
    {VK_DOWN, kKeyDive},       {'S', kKeyDive},           {VK_PRIOR, kKeyLookUp},
    {'E', kKeyLookUp},         {VK_NEXT, kKeyLookDown},   {'Q', kKeyLookDown},
    {VK_OEM_PLUS, kKeyFaster}, {VK_ADD, kKeyFaster},      {VK_OEM_MINUS, kKeySlower},
    {VK_SUBTRACT, kKeySlower}, {VK_SPACE, kKeyAutomatic},
};

bool KeyDown(int code) {
    return (static_cast<std::uint16_t>(GetAsyncKeyState(code)) & 0x8000u) != 0;
}
std::int32_t frameWidth;
std::int32_t frameHeight;

}  // namespace

bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // NOTE: the program never reads its window messages, and Windows replaces a window whose
    // messages go unread for 5 seconds by a frozen "not responding" ghost; this keeps the
    // program's own window on the screen instead.
    DisableProcessWindowsGhosting();
    const HWND window =
        CreateWindowExA(WS_EX_TOPMOST, "STATIC", nullptr, WS_POPUP | WS_VISIBLE | WS_THICKFRAME, x,
                        y, width, height, nullptr, nullptr, nullptr, nullptr);
    // A failed creation passes a null handle on, which gives the screen's device context.
    deviceContext = GetDC(window);
    programWindow = window;

    frameWidth = width;
    frameHeight = height;
    FillFrameHeader(frameHeader, width, height);
    return true;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    SetDIBitsToDevice(deviceContext, 0, 0, static_cast<DWORD>(frameWidth),
                      static_cast<DWORD>(frameHeight), 0, 0, 0, static_cast<UINT>(frameHeight),
                      framebuffer, &frameHeader, DIB_RGB_COLORS);
}

bool QuitRequested() {
    return KeyDown(VK_ESCAPE);
}

std::uint32_t SteerKeysDown() {
    if (!steered) {
        SetWindowTextW(programWindow, L"flyover \u2014 steering");
        steered = true;
    }
    // NOTE: GetAsyncKeyState sees the keys wherever the focus is, so they count only while the
    // program's window is the foreground one.
    if (programWindow == nullptr || GetForegroundWindow() != programWindow) {
        return 0;
    }
    std::uint32_t mask = 0;
    for (const VirtualKey& entry : kVirtualKeys) {
        mask |= KeyDown(entry.code) ? entry.key : 0;
    }
    return mask;
}

void SleepUntilTick(std::uint32_t tick) {
    const auto ms = static_cast<std::int32_t>(tick - ReadTick());
    // NOTE: the program reads no window messages, so nothing but the tick can end the sleep.
    if (ms > 0) {
        Sleep(static_cast<DWORD>(ms));
    }
}
