// The Windows screensaver's settings, kept for each user in the registry under
// HKEY_CURRENT_USER\Software\flyover, and the dialog that changes them.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for the longest path Windows has, 32,767 characters and the terminating zero.
inline constexpr std::size_t kLongestPath = 32768;

// Room for a built-in terrain's or a palette's name and the terminating zero.
inline constexpr std::size_t kSettingsNameRoom = 64;

struct SaverSettings {
    bool fit = false;                // "Fit" (REG_DWORD, not 0): the whole frame on black
    char detail[kLongestPath] = {};  // "Detail" (REG_SZ): the detail image; empty: the default
    // "Terrain" (REG_SZ): a built-in terrain's name, flown in place of the detail image; empty:
    // none.
    char terrain[kSettingsNameRoom] = {};
    // "Palette" (REG_SZ): the name of the palette the frames are shown in; empty: the terrain's.
    char palette[kSettingsNameRoom] = {};
};

// The names that the dialog's terrain and palette lists offer after their default, in order.
struct SettingsChoices {
    const char* const* terrains;
    std::size_t terrainCount;
    const char* const* palettes;
    std::size_t paletteCount;
};

// Reads the settings into `settings`; a value that is missing, of another type or too long
// leaves its field as it was.
void ReadSaverSettings(SaverSettings& settings);

// Shows the settings dialog (the dialog template FLYOVER_SETTINGS_DIALOG of the program's
// resources), owned by window `owner` when that is a window (0: none), its lists offering
// `choices`, and returns when it is closed: OK writes what it shows to the registry, Cancel writes
// nothing. False when it could not be shown or its settings not written.
bool ShowSaverSettings(std::uint32_t owner, const SettingsChoices& choices);
