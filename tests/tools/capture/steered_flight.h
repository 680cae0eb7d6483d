// The steered fixture flight: a scripted pilot over the shipped terrain who takes every control to
// its limits, so that replays of it show the steering's whole range on every build.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/map.h"

// Frames in the fixture: enough for the heading to pass a whole turn at the fastest turn.
inline constexpr std::uint32_t kSteeredFixtureFrames = 620;

// The fixture's record bytes, the same on every run and every build.
std::vector<std::uint8_t> SteeredFixtureRecord();

// A record over the terrain `image` is (see IdentifyTerrain) of `times.size()` neutral frames
// drawn at those elapsedMs: the automatic flight as a record.
std::vector<std::uint8_t> NeutralRecord(const DetailImage& image,
                                        const std::vector<std::int32_t>& times);
