// saver_host.exe: the Windows side of the screensaver's Wine tests.
//   saver_host.exe preview WIDTH HEIGHT
//       A window at the screen's top-left corner whose client area is WIDTH x HEIGHT, as the
//       settings dialog's preview is: prints its handle in decimal, then reads standard input. A
//       line "WIDTH HEIGHT" makes the client area that size; "child" prints the class and client
//       size of the window's first child ("CLASS WIDTHxHEIGHT", or "none"); anything else, or
//       the end, destroys the window and prints "destroyed".
//   saver_host.exe close CLASS
//       Sends WM_CLOSE to the top-level window of class CLASS; exit code 1 when there is none.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/harness/preview_window.h"

namespace {

constexpr UINT kDestroyMessage = WM_APP;
constexpr UINT kResizeMessage = WM_APP + 1;  // wParam the width, lParam the height

void PrintChild(HWND window) {
    const HWND child = GetWindow(window, GW_CHILD);
    char name[64];
    RECT client;
    if (child == nullptr || GetClassNameA(child, name, sizeof name) == 0 ||
        !GetClientRect(child, &client)) {
        std::printf("none\n");
    } else {
        std::printf("%s %ldx%ld\n", name, client.right, client.bottom);
    }
    std::fflush(stdout);
}

DWORD WINAPI ReadInput(void* context) {
    const HWND window = static_cast<HWND>(context);
    char line[64];
    int width = 0;
    int height = 0;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "child", 5) == 0) {
            PrintChild(window);
        } else if (std::sscanf(line, "%d %d", &width, &height) == 2) {
            PostMessageA(window, kResizeMessage, static_cast<WPARAM>(width),
                         static_cast<LPARAM>(height));
        } else {
            break;
        }
    }
    PostMessageA(window, kDestroyMessage, 0, 0);
    return 0;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kDestroyMessage:
            DestroyWindow(window);
            return 0;
        case kResizeMessage:
            SetWindowPos(window, nullptr, 0, 0, static_cast<int>(wParam), static_cast<int>(lParam),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

int Preview(int width, int height) {
    const HWND window = MakePreviewWindow("saver preview host", HostProc, width, height);
    if (window == nullptr) {
        return 1;
    }
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    CloseHandle(CreateThread(nullptr, 0, ReadInput, window, 0, nullptr));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    std::printf("destroyed\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "preview") == 0) {
        return Preview(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        const HWND window = FindWindowA(argv[2], nullptr);
        return window != nullptr && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: saver_host.exe preview WIDTH HEIGHT | close CLASS\n");
    return 2;
}
