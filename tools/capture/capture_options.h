// The command line of flyover-capture.
#pragma once

#include <cstdint>
#include <string>

#include "render/colour.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/march_table.h"
#include "terrain/builtin_terrain.h"
#include "tools/common/options.h"

struct CaptureOptions {
    std::string detailPath;  // empty: "pic.raw" when readable, otherwise an all-zero image
    const BuiltinTerrain* terrain = nullptr;  // a built-in terrain in place of a detail file
    const Palette* palette = nullptr;         // null: the frames as drawn (the grey palette)
    std::string colourMapPath;                // empty: no colour map
    std::string replayPath;  // a flight record to replay in place of the schedule; "-": stdin
    std::uint32_t frames = 1;
    std::uint32_t intervalMs = kFrameIntervalMs + 1;  // the pace of a machine that keeps up
    std::int32_t startMs = 0;
    std::uint64_t skip = 0;
    std::uint32_t jobs = 0;         // 0: one per hardware thread
    MarchFn march = SelectMarch();  // every march draws the same frames
    std::string rawPath;  // each output is off while its path is empty; "-" is standard output
    std::string pngDir;
    std::string webpPath;
    std::string y4mPath;
    std::string scheduleFlag;  // the first of --frames, --interval, --start and --skip given
};

// Reads argv[1..argc) into `options` (which keeps its defaults for flags not given). On kError,
// `error` is one line naming the problem; nothing outside `options` is touched.
ParseOutcome ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions& options,
                              std::string& error);

// The usage text printed by --help.
std::string CaptureUsage();
