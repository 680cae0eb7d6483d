// libFuzzer target: the flight record reader over any bytes. A record it accepts must replay to
// its end: exactly as many frames as it says, each with controls in their ranges, steering a
// camera that stays within the steering's reach; its last frame is drawn. Out-of-bounds access
// and undefined behaviour are left to the sanitizers the target is built with.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "render/flight_record.h"
#include "render/frame.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "render/steer.h"
#include "terrain/height_map.h"
#include "terrain/map.h"

namespace {

HeightMap heightMap;
ViewRay rays[kFramePixels];
std::uint32_t frame[kFramePixels];

[[noreturn]] void Fail(const char* what, std::uint32_t at) {
    std::fprintf(stderr, "flyover_fuzz_record: %s at frame %u\n", what, at);
    std::abort();
}

bool InReach(const CameraState& camera) {
    return std::fabs(camera.columnPos) <= kMaxReach && std::fabs(camera.rowPos) <= kMaxReach;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordReader reader;
    if (OpenRecord(data, size, reader) != RecordFault::kNone) {
        return 0;
    }
    if (reader.frames == 0 || reader.frames > kMaxRecordFrames) {
        Fail("an accepted record's frame count is out of range", 0);
    }
    static const bool mapped = [] {
        SynthesizeHeightMap(heightMap, DetailImage{});
        return true;
    }();
    (void)mapped;
    RenderState state(rays, heightMap, SelectMarch());
    RecordedFrame recorded;
    ViewAngles angles{};
    std::uint32_t count = 0;
    while (NextRecordedFrame(reader, recorded)) {
        if (++count > reader.frames) {
            Fail("the record gives more frames than it holds", count);
        }
        if (!ControlsInRange(recorded.controls)) {
            Fail("a frame's controls are out of range", count);
        }
        angles =
            AdvanceSteeredCamera(state.camera, state.steer, recorded.controls, recorded.elapsedMs);
        const SteerState& s = state.steer;
        if (s.heading < -kAngleUnits / 2 || s.heading >= kAngleUnits / 2 || s.pitch < kMinPitch ||
            s.pitch > kMaxPitch || s.altitude < kMinAltitude || s.altitude > kMaxAltitude ||
            !InReach(state.camera)) {
            Fail("the steering left its domain", count);
        }
    }
    if (count != reader.frames) {
        Fail("the record gives fewer frames than it holds", count);
    }
    DrawFrameAt(state, angles, frame);
    return 0;
}
