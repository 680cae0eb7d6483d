// The screensaver's settings in the registry, and the dialog that shows and changes them, with
// the system's file picker for the detail image and lists of the terrains and palettes.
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
constexpr char kTerrainValue[] = "Terrain";
constexpr char kPaletteValue[] = "Palette";
// The first entry of each list: no name, the default.
constexpr char kNoTerrain[] = "(the detail image)";
constexpr char kOwnPalette[] = "(the terrain's own)";
constexpr char kDetailFilter[] = "Detail images (*.raw)\0*.raw\0All files (*.*)\0*.*\0";

// The settings dialog's SaverSettings and what its lists offer, from WM_INITDIALOG on.
struct SettingsDialog {
    SaverSettings* settings;
    const SettingsChoices* choices;
};

bool WriteString(HKEY key, const char* name, const char* text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

bool WriteSaverSettings(const SaverSettings& settings) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD fit = settings.fit ? 1 : 0;
    const bool written =
        RegSetValueExA(key, kFitValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fit),
                       sizeof fit) == ERROR_SUCCESS &&
        WriteString(key, kDetailValue, settings.detail) &&
        WriteString(key, kTerrainValue, settings.terrain) &&
        WriteString(key, kPaletteValue, settings.palette);
    RegCloseKey(key);
    return written;
}

// Reads the REG_SZ value `name` into field[0..room) when it fits there with its terminating zero;
// anything else leaves the field as it was.
void ReadString(HKEY key, const char* name, char* field, std::size_t room) {
    static char value[kLongestPath];
    DWORD type = 0;
    // One byte is kept back for the terminating zero, which a value written by hand may lack.
    DWORD size = sizeof value - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return;
    }
    value[size] = '\0';
    const std::size_t length = std::strlen(value);
    if (length < room) {
        std::memcpy(field, value, length + 1);
    }
}

// Fills the list `control` with `first` (the default, for an empty name) and `names`, and selects
// the entry of `chosen`, else the first.
void FillList(HWND dialog, int control, const char* first, const char* const* names,
              std::size_t count, const char* chosen) {
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first));
    WPARAM selected = 0;
    for (std::size_t i = 0; i < count; ++i) {
        SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
        // Exactly the name: the list's own search ignores case, the saver does not.
        if (std::strcmp(names[i], chosen) == 0) {
            selected = i + 1;
        }
    }
    SendDlgItemMessageA(dialog, control, CB_SETCURSEL, selected, 0);
}

// The name that the list `control` shows into field[0..kSettingsNameRoom): empty for its first
// entry, or for a name too long to keep.
void ReadList(HWND dialog, int control, const char* const* names, std::size_t count, char* field) {
    const LRESULT selected = SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0);
    field[0] = '\0';
    if (selected < 1 || static_cast<std::size_t>(selected) > count) {
        return;
    }
    const char* name = names[selected - 1];
    const std::size_t length = std::strlen(name);
    if (length < kSettingsNameRoom) {
        std::memcpy(field, name, length + 1);
    }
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

// The dialog's procedure; its SettingsDialog comes with WM_INITDIALOG, and the SaverSettings
// there takes what OK finds.
INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto& state = *reinterpret_cast<const SettingsDialog*>(lParam);
            const SaverSettings& settings = *state.settings;
            const SettingsChoices& choices = *state.choices;
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            CheckDlgButton(dialog, FLYOVER_SETTINGS_FIT,
                           settings.fit ? BST_CHECKED : BST_UNCHECKED);
            SendDlgItemMessageA(dialog, FLYOVER_SETTINGS_DETAIL, EM_LIMITTEXT, kLongestPath - 1, 0);
            SetDlgItemTextA(dialog, FLYOVER_SETTINGS_DETAIL, settings.detail);
            FillList(dialog, FLYOVER_SETTINGS_TERRAIN, kNoTerrain, choices.terrains,
                     choices.terrainCount, settings.terrain);
            FillList(dialog, FLYOVER_SETTINGS_PALETTE, kOwnPalette, choices.palettes,
                     choices.paletteCount, settings.palette);
            return TRUE;  // the focus goes to the first control
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case FLYOVER_SETTINGS_BROWSE:
                    BrowseForDetail(dialog);
                    return TRUE;
                case IDOK: {
                    const auto& state = *reinterpret_cast<const SettingsDialog*>(
                        GetWindowLongPtrA(dialog, DWLP_USER));
                    SaverSettings& settings = *state.settings;
                    const SettingsChoices& choices = *state.choices;
                    settings.fit = IsDlgButtonChecked(dialog, FLYOVER_SETTINGS_FIT) == BST_CHECKED;
                    GetDlgItemTextA(dialog, FLYOVER_SETTINGS_DETAIL, settings.detail,
                                    sizeof settings.detail);
                    ReadList(dialog, FLYOVER_SETTINGS_TERRAIN, choices.terrains,
                             choices.terrainCount, settings.terrain);
                    ReadList(dialog, FLYOVER_SETTINGS_PALETTE, choices.palettes,
                             choices.paletteCount, settings.palette);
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
    ReadString(key, kDetailValue, settings.detail, sizeof settings.detail);
    ReadString(key, kTerrainValue, settings.terrain, sizeof settings.terrain);
    ReadString(key, kPaletteValue, settings.palette, sizeof settings.palette);
    RegCloseKey(key);
}

bool ShowSaverSettings(std::uint32_t owner, const SettingsChoices& choices) {
    HWND ownerWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner));
    if (ownerWindow != nullptr && !IsWindow(ownerWindow)) {
        ownerWindow = nullptr;
    }
    static SaverSettings settings;
    ReadSaverSettings(settings);
    SettingsDialog state{&settings, &choices};
    const INT_PTR answer =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(FLYOVER_SETTINGS_DIALOG),
                        ownerWindow, SettingsProc, reinterpret_cast<LPARAM>(&state));
    if (answer == IDOK) {
        return WriteSaverSettings(settings);
    }
    return answer == IDCANCEL;
}
