// The stand-in for the settings dialog's preview in the screensaver's tests: a borderless window
// at the screen's top-left corner.
#pragma once

#include <windows.h>

// Registers `className` with `procedure` (once per process) and makes a visible window of it whose
// client area is width x height at (0, 0), painted white until something draws over it.
inline HWND MakePreviewWindow(const char* className, WNDPROC procedure, int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, className, className, WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}
