// saver_host.exe: the Windows side of the screensaver's Wine tests.
//   saver_host.exe preview WIDTH HEIGHT
//       A window at the screen's top-left corner whose client area is WIDTH x HEIGHT, as the
//       settings dialog's preview is: prints its handle in decimal, then destroys the window
//       once a line or the end arrives on standard input, and prints "destroyed".
//   saver_host.exe close CLASS
//       Sends WM_CLOSE to the top-level window of class CLASS; exit code 1 when there is none.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kDestroyMessage = WM_APP;

DWORD WINAPI WaitForInput(void* window) {
    char line[64];
    std::fgets(line, sizeof line, stdin);
    PostMessageA(static_cast<HWND>(window), kDestroyMessage, 0, 0);
    return 0;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kDestroyMessage:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

int Preview(int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "saver preview host";
    RegisterClassA(&windowClass);
    const HWND window =
        CreateWindowExA(0, windowClass.lpszClassName, "saver preview host", WS_POPUP | WS_VISIBLE,
                        0, 0, width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    CloseHandle(CreateThread(nullptr, 0, WaitForInput, window, 0, nullptr));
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
