// The screensaver's settings in the registry, and the dialog that shows and changes them, with
// the system's file picker for the detail image.
#include "display/win32_saver_settings.h"

#include <windows.h>
// commdlg.h needs windows.h first.
#include <commdlg.h>

#include <cstring>

#include "display/win32_saver_dialog.h"

namespace {

constexpr char kSettingsKey[] = "Software\\flyover";
constexpr char kFitValue[] = "Fit";
constexpr char kDetailValue[] = "Detail";
constexpr char kDetailFilter[] = "Detail images (*.raw)\0*.raw\0All files (*.*)\0*.*\0";

bool WriteSaverSettings(const SaverSettings& settings) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD fit = settings.fit ? 1 : 0;
    const DWORD detailSize = static_cast<DWORD>(std::strlen(settings.detail) + 1);
    const bool written =
        RegSetValueExA(key, kFitValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fit),
                       sizeof fit) == ERROR_SUCCESS &&
        RegSetValueExA(key, kDetailValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(settings.detail),
                       detailSize) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

// Lets the user pick the detail image with the system's file picker, starting from the file in
// the dialog's field, and puts the one picked there.
void BrowseForDetail(HWND dialog) {
    static char path[kLongestPath];
    GetDlgItemTextA(dialog, FLYOVER_SETTINGS_DETAIL, path, sizeof path);
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = dialog;
    request.lpstrFilter = kDetailFilter;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrTitle = "Detail image";
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    bool picked = GetOpenFileNameA(&request) != 0;
    // The picker refuses to open on a field that is no file name at all; it starts empty then.
    if (!picked && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
        path[0] = '\0';
        picked = GetOpenFileNameA(&request) != 0;
    }
    if (picked) {
        SetDlgItemTextA(dialog, FLYOVER_SETTINGS_DETAIL, path);
    }
}

// The dialog's procedure; its SaverSettings comes with WM_INITDIALOG and takes what OK finds.
INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto& settings = *reinterpret_cast<const SaverSettings*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            CheckDlgButton(dialog, FLYOVER_SETTINGS_FIT,
                           settings.fit ? BST_CHECKED : BST_UNCHECKED);
            SendDlgItemMessageA(dialog, FLYOVER_SETTINGS_DETAIL, EM_LIMITTEXT, kLongestPath - 1, 0);
            SetDlgItemTextA(dialog, FLYOVER_SETTINGS_DETAIL, settings.detail);
            return TRUE;  // the focus goes to the first control
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case FLYOVER_SETTINGS_BROWSE:
                    BrowseForDetail(dialog);
                    return TRUE;
                case IDOK: {
                    auto& settings =
                        *reinterpret_cast<SaverSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
                    settings.fit = IsDlgButtonChecked(dialog, FLYOVER_SETTINGS_FIT) == BST_CHECKED;
                    GetDlgItemTextA(dialog, FLYOVER_SETTINGS_DETAIL, settings.detail,
                                    sizeof settings.detail);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

void ReadSaverSettings(SaverSettings& settings) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0;
    DWORD fit = 0;
    DWORD size = sizeof fit;
    if (RegQueryValueExA(key, kFitValue, nullptr, &type, reinterpret_cast<BYTE*>(&fit), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof fit) {
        settings.fit = fit != 0;
    }
    static char detail[kLongestPath];
    // One byte is kept back for the terminating zero, which a value written by hand may lack.
    size = sizeof detail - 1;
    if (RegQueryValueExA(key, kDetailValue, nullptr, &type, reinterpret_cast<BYTE*>(detail),
                         &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        detail[size] = '\0';
        std::memcpy(settings.detail, detail, size + 1);
    }
    RegCloseKey(key);
}

bool ShowSaverSettings(std::uint32_t owner) {
    HWND ownerWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner));
    if (ownerWindow != nullptr && !IsWindow(ownerWindow)) {
        ownerWindow = nullptr;
    }
    static SaverSettings settings;
    ReadSaverSettings(settings);
    const INT_PTR answer =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(FLYOVER_SETTINGS_DIALOG),
                        ownerWindow, SettingsProc, reinterpret_cast<LPARAM>(&settings));
    if (answer == IDOK) {
        return WriteSaverSettings(settings);
    }
    return answer == IDCANCEL;
}
