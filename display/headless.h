// The headless backend: no window, a scripted clock and keys, and a record of what was shown.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct HeadlessDisplay {
    bool opened = false;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    // Each ReadTick call returns tick(); the default clock moves 1 ms per call.
    std::function<std::uint32_t()> tick;
    // Each QuitRequested call returns escape(); the default never presses it.
    std::function<bool()> escape;
    // Each SteerKeysDown call returns steerKeys(); the default holds none.
    std::function<std::uint32_t()> steerKeys;
    // Each SleepUntilTick call passes its tick to sleep(); the default returns at once.
    std::function<void(std::uint32_t)> sleep;
    // A copy of the framebuffer at each presentation, in order, kept while recordFrames is set.
    std::vector<std::vector<std::uint32_t>> presented;
    bool recordFrames = true;
    std::uint32_t presentCalls = 0;
    std::uint32_t tickCalls = 0;
    std::uint32_t escapeCalls = 0;
};

// The one headless display; Reset gives a fresh one.
HeadlessDisplay& Headless();

// Puts the headless display back to its initial state.
void ResetHeadless();
