// The program's steered flight, by the keys and recorded if asked, and the replay of a record.
#pragma once

#include <cstdint>
#include <string>

#include "app/pilot.h"
#include "render/flight.h"
#include "render/flight_record.h"

// A steered flight as it goes: the pilot at the keys, the frames drawn, and the record being made.
struct SteeredFlight {
    Flight* flight = nullptr;
    Pilot pilot;
    std::uint64_t frames = 0;
    FlightRecorder* recorder = nullptr;  // null: not recorded
    bool recordFull = false;             // the record holds kMaxRecordFrames: the flight ends
};

// Draws the next steered frame into the flight's framebuffer from the keys held now: Space puts
// the flight back on the automatic one's course, from where it would be after as many frames, and
// makes the record so far neutral; a FrameFn whose context is the SteeredFlight.
void DrawSteeredFrame(void* steered, std::int32_t elapsedMs);

// Runs the steered flight until Escape (or the window's close); with `recordPath` not empty,
// writes the record there, whole or not at all, having opened it before the flight (a path that
// cannot be written ends the run at once) and then called `watchEndSignals` when not null.
// Returns the exit code.
int RunSteeredFlyover(const std::string& recordPath, void (*watchEndSignals)());

// Plays the record at `path` in the window, each frame when its elapsedMs comes, until its end or
// Escape; a record that cannot be read or was flown over another terrain is said in one line and
// exits kExitFailure. Returns the exit code.
int RunReplayFlyover(const std::string& path);
