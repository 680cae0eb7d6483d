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
    return (static_cast<std::uint16_t>(GetAsyncKeyState(VK_ESCAPE)) & 0x8000u) != 0;
}

void SleepUntilTick(std::uint32_t tick) {
    const auto ms = static_cast<std::int32_t>(tick - ReadTick());
    // NOTE: the program reads no window messages, so nothing but the tick can end the sleep.
    if (ms > 0) {
        Sleep(static_cast<DWORD>(ms));
    }
}
