// A record file read within its size limit, its terrain, and its frames' cameras in order.
#include "tools/capture/replay.h"

#include "terrain/builtin_terrain.h"
#include "terrain/detail_image.h"
#include "terrain/terrain_identity.h"
#include "tools/common/record_file.h"

bool FindReplayTerrain(const std::string& path, const RecordReader& reader, bool detailGiven,
                       ReplayTerrain& terrain, std::string& error) {
    terrain = ReplayTerrain{};
    // Success with `builtin` false and `make` null: the record names no built-in terrain, so the
    // image has to come from elsewhere.
    if (!reader.terrain.builtin) {
        return true;
    }
    const BuiltinTerrain* builtin = FindBuiltinTerrain(reader.terrain.name);
    if (builtin == nullptr) {
        error = RecordFileName(path) + " names an unknown terrain " + reader.terrain.name;
        return false;
    }
    // A given detail file wins over the built-in terrain, yet the name is still looked up, so an
    // unknown one fails either way.
    terrain.builtin = !detailGiven;
    terrain.make = builtin->make;
    return true;
}

bool CheckReplayTerrain(const std::string& path, const RecordReader& reader,
                        const DetailImage& image, std::string& error) {
    if (IsTerrain(reader.terrain, image)) {
        return true;
    }
    // The advice depends on the record: drop --detail for a built-in terrain, or supply the right
    // image for another.
    error = RecordFileName(path) + " was flown over another terrain: " +
            (reader.terrain.builtin ? "the built-in terrain " + std::string(reader.terrain.name) +
                                          ", which needs no --detail"
                                    : std::string("give its detail image with --detail"));
    return false;
}

void NextReplayFrame(void* replay, CameraState& camera, ViewAngles& angles) {
    Replay& r = *static_cast<Replay*>(replay);
    RecordedFrame frame;
    NextRecordedFrame(r.reader, frame);
    // Camera and steering carry over from call to call, so a skipped, repeated or simultaneous
    // call would put later frames off course. The caller gets a copy of the camera, which it can
    // draw from while the replay moves on.
    angles = AdvanceSteeredCamera(r.camera, r.steer, frame.controls, frame.elapsedMs);
    camera = r.camera;
}
