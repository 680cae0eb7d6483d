// A flight's start-up in the order every entry shares, and its frames.
#include "render/flight.h"

#include "render/frame.h"
#include "render/march_table.h"
#include "terrain/detail_image.h"
#include "terrain/height_map.h"

namespace {

// Reads the detail image from the source's files; false when none of them gave it.
bool ReadSourceDetail(Flight& flight, const DetailSource& source) {
    if (source.workingFile && !NothingNamed(kDetailFileName)) {
        ReadDetailFile(flight.detailStream, kDetailFileName, flight.detailImage);
        return true;
    }
    for (std::size_t i = 0; i < source.pathCount; ++i) {
        if (ReadDetailAndClose(source.paths[i], flight.detailImage)) {
            return true;
        }
    }
    return false;
}

}  // namespace

Flight::~Flight() {
    EndFlight(*this);
}

FlightStart StartFlight(Flight& flight, const DetailSource& source, OpenDisplayStep openDisplay,
                        void* context) {
    // The detail image lives for the whole flight.
    EndFlight(flight);
    flight.detailImage = DetailImage{};
    flight.render.reset();
    const bool read = ReadSourceDetail(flight, source);
    if (!read && source.otherwise == NoDetail::kFail) {
        return FlightStart::kNoDetail;
    }
    if (!read && source.otherwise == NoDetail::kMade) {
        source.make(flight.detailImage);
    }
    // Kept for the whole flight: the frame loop allocates nothing.
    flight.framebuffer = std::make_unique<std::uint32_t[]>(kFramePixels);  // all zero
    flight.viewRays.reset(new ViewRay[kFramePixels]);
    flight.heightMap.reset(new HeightMap);
    if (openDisplay != nullptr && !openDisplay(context)) {
        return FlightStart::kNoDisplay;
    }
    // The empty "pic.raw" is made only once the display is open: a run that cannot show the
    // flight leaves nothing.
    if (!read && source.otherwise == NoDetail::kCreateEmpty) {
        LoadDetailImage(flight.detailStream, flight.detailImage);
    }
    SynthesizeHeightMap(*flight.heightMap, flight.detailImage);
    flight.render.emplace(flight.viewRays.get(), *flight.heightMap, SelectMarch());
    return FlightStart::kReady;
}

void DrawFlightFrame(void* flight, std::int32_t elapsedMs) {
    Flight& f = *static_cast<Flight*>(flight);
    RenderFrame(*f.render, elapsedMs, f.framebuffer.get());
}

void EndFlight(Flight& flight) {
    if (flight.detailStream != nullptr) {
        std::fclose(flight.detailStream);
        flight.detailStream = nullptr;
    }
}
