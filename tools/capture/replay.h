// Replaying a flight record: the record file read whole, its terrain found, and each frame's
// camera and view angles given in frame order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/flight_record.h"
#include "render/steer.h"
#include "terrain/map.h"

// How a replay's detail image is found from the record's terrain.
struct ReplayTerrain {
    bool builtin = false;  // fly the built-in terrain `make` draws
    void (*make)(DetailImage& image) = nullptr;
};

// Finds the terrain `reader`'s record names: a built-in one by its name when no detail file is
// given (`detailGiven` false). False, with `error` one line, when the name is unknown.
bool FindReplayTerrain(const std::string& path, const RecordReader& reader, bool detailGiven,
                       ReplayTerrain& terrain, std::string& error);

// Whether `image` is the terrain of `reader`'s record; otherwise `error` says so in one line.
bool CheckReplayTerrain(const std::string& path, const RecordReader& reader,
                        const DetailImage& image, std::string& error);

// A record replayed frame by frame from the flight's start.
struct Replay {
    RecordReader reader;
    CameraState camera;
    SteerState steer;
};

// The next frame's camera, moved on, and its view angles: a FrameSource for the render pool, whose
// context is a Replay. The record holds a frame for each call.
void NextReplayFrame(void* replay, CameraState& camera, ViewAngles& angles);
