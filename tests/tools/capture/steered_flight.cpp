// The scripted pilot: neutral at first, then climbing, looking up and turning right at full
// speed, then diving, looking down and still turning at a standstill, then turning back left.
#include "tests/tools/capture/steered_flight.h"

#include <cstring>

#include "render/flight_record.h"
#include "terrain/map.h"
#include "terrain/terrain_identity.h"

namespace {

// The controls of frame `k`: each phase holds its keys long enough to reach every limit (the
// top and the bottom of the altitude range, the highest and the lowest view).
Controls PilotControls(std::uint32_t k) {
    Controls c;
    if (k < 20) {
        return c;
    }
    if (k < 280) {  // 256 frames take the altitude to the top, 64 the view
        c = {kMaxTurn, kMaxClimb, kMaxLook, kMaxSpeed};
    } else if (k < 560) {  // 264 to the bottom; past a whole turn at frame 532
        c = {kMaxTurn, -kMaxClimb, -kMaxLook, 0};
    } else if (k < 590) {
        c = {-kMaxTurn, 0, 0, 2 * kNeutralSpeed};
    } else {
        c = {-3, 1, 4, kNeutralSpeed};
    }
    return c;
}

}  // namespace

std::vector<std::uint8_t> SteeredFixtureRecord() {
    TerrainIdentity shipped;
    shipped.builtin = true;
    std::strcpy(shipped.name, "shipped");
    FlightRecorder recorder;
    StartRecording(recorder, shipped);
    // A window's pace: 20 or 21 ms, now and then a late frame.
    std::int32_t elapsedMs = 20;
    for (std::uint32_t k = 0; k < kSteeredFixtureFrames; ++k) {
        RecordFrame(recorder, elapsedMs, PilotControls(k));
        elapsedMs += k % 7 == 6 ? 45 : 20 + static_cast<std::int32_t>(k % 2);
    }
    return RecordBytes(recorder);
}

std::vector<std::uint8_t> NeutralRecord(const DetailImage& image,
                                        const std::vector<std::int32_t>& times) {
    FlightRecorder recorder;
    StartRecording(recorder, IdentifyTerrain(image));
    for (const std::int32_t t : times) {
        RecordFrame(recorder, t, Controls{});
    }
    return RecordBytes(recorder);
}
