// A flight's start-up: what each detail source reads, the order of its steps around the display,
// and the detail stream's life.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/flight.h"
#include "render/frame.h"
#include "terrain/detail_image.h"
#include "terrain/height_map.h"
#include "terrain/shipped_detail.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::uint32_t>;

// The stream is a temporary, so the file is flushed and closed when the statement ends, and a
// StartFlight that follows reads all kMapCells bytes.
void WriteDetail(const char* path, const DetailImage& image) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.cells), kMapCells);
}

// Fills the cells with the top byte of a multiplicative hash, so neighbours differ sharply. Cell 0
// is 0; cell 1 is 0x9E3779B1 >> 24 = 0x9E, or 158; for cell 2 the product wraps to 0x3C6EF362,
// giving 0x3C, or 60.
DetailImage PatternDetail() {
    DetailImage image{};
    for (int i = 0; i < kMapCells; ++i) {
        image.cells[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    }
    return image;
}

// The first frame of a flight over `detail`, drawn without a Flight, by the reference march.
Words FirstFrame(const DetailImage& detail) {
    // One map serves all calls; each call synthesizes it anew from its own detail before drawing.
    static HeightMap map;
    SynthesizeHeightMap(map, detail);
    std::vector<ViewRay> rays(kFramePixels);
    RenderState state(rays.data(), map, MarchRaysReference);
    Words frame(kFramePixels);
    // The time must equal the one in DrawFirst, since the view angles depend on it and the frames
    // are compared word for word.
    RenderFrame(state, 21, frame.data());
    return frame;
}

// Returns a copy, so later frames drawn into the flight's buffer leave it unchanged. The flight
// must have started: a start that fails for want of detail leaves the framebuffer null.
Words DrawFirst(Flight& flight) {
    DrawFlightFrame(&flight, 21);
    return Words(flight.framebuffer.get(), flight.framebuffer.get() + kFramePixels);
}

// What the display step saw when it ran.
struct Step {
    // First in the struct so that Step{false} makes a display that refuses to open.
    bool opens = true;
    int calls = 0;
    bool picRawExisted = false;
};

// Passed to StartFlight as its display step, with a Step as context. Returning false makes the
// start end in kNoDisplay.
bool RecordStep(void* context) {
    Step& step = *static_cast<Step*>(context);
    ++step.calls;
    step.picRawExisted = fs::exists(kDetailFileName);
    return step.opens;
}

using FlightStartTest = InEmptyDirectory;

TEST_F(FlightStartTest, EachSourceOfOneImageGivesTheSameFirstFrame) {
    const DetailImage pattern = PatternDetail();
    DetailImage shipped{};
    MakeShippedDetail(shipped);
    WriteDetail(kDetailFileName, pattern);
    WriteDetail("other.raw", pattern);
    WriteDetail("shipped.raw", shipped);
    const char* const other[] = {"missing.raw", "other.raw"};
    const char* const shippedFile[] = {"shipped.raw"};
    const char* const missing[] = {"missing.raw"};
    const struct {
        const char* what;
        DetailSource source;
        const DetailImage* image;
    } cases[] = {
        {"the working directory's file", {true, other, 2}, &pattern},
        {"the first path that opens", {false, other, 2}, &pattern},
        {"a file of the built-in terrain", {false, shippedFile, 1}, &shipped},
        {"the built-in terrain made",
         {false, missing, 1, NoDetail::kMade, MakeShippedDetail},
         &shipped},
    };
    // One Flight for all: each start begins afresh, the camera too, after the frames before it.
    Flight flight;
    for (const auto& c : cases) {
        ASSERT_EQ(StartFlight(flight, c.source), FlightStart::kReady) << c.what;
        EXPECT_EQ(DrawFirst(flight), FirstFrame(*c.image)) << c.what;
        // Moves the camera on past the first frame, so the next case's comparison would fail if
        // its start kept the old camera.
        DrawFlightFrame(&flight, 42);
    }
}

TEST_F(FlightStartTest, WhateverHasTheWorkingNameIsTheDetailFileAndOnlyItStaysOpen) {
    WriteDetail("other.raw", PatternDetail());
    const char* const other[] = {"other.raw"};
    Flight flight;
    ASSERT_EQ(StartFlight(flight, {false, other, 1}), FlightStart::kReady);
    // A file found through the path list is read and closed; the stream stays open only for the
    // working directory's own file.
    EXPECT_EQ(flight.detailStream, nullptr);

    // A "pic.raw" that cannot be read still counts: the land is flat, and no other file is read.
    fs::create_directory(kDetailFileName);
    ASSERT_EQ(StartFlight(flight, {true, other, 1}), FlightStart::kReady);
    EXPECT_EQ(flight.detailStream, nullptr);
    // Cell 1 of the pattern in other.raw is 158, so a 0 here shows that the list was not used as a
    // fallback.
    EXPECT_EQ(flight.detailImage.cells[1], 0);

    // The empty directory has to go before a regular file can take its name.
    fs::remove(kDetailFileName);
    WriteDetail(kDetailFileName, DetailImage{});
    ASSERT_EQ(StartFlight(flight, {true, other, 1}), FlightStart::kReady);
    EXPECT_NE(flight.detailStream, nullptr);
    EndFlight(flight);
    EXPECT_EQ(flight.detailStream, nullptr);
}

#ifdef __linux__
// The iterator's own descriptor for the directory is counted too, but equally in each call, so
// differences between counts are exact.
std::size_t OpenFiles() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(FlightStartTest, TheDetailStreamClosesOnARestartAndWithTheFlight) {
    WriteDetail(kDetailFileName, PatternDetail());
    const std::size_t before = OpenFiles();
    {
        Flight flight;
        ASSERT_EQ(StartFlight(flight, {true}), FlightStart::kReady);
        // The second start must close the first one's stream: a leak would make the count before +
        // 2.
        ASSERT_EQ(StartFlight(flight, {true}), FlightStart::kReady);
        EXPECT_EQ(OpenFiles(), before + 1);
    }
    // No EndFlight is called, so it is the Flight's destruction at the end of the block that
    // closes the stream.
    EXPECT_EQ(OpenFiles(), before);
}
#endif

TEST_F(FlightStartTest, TheEmptyFileIsCreatedOnlyOnceTheDisplayIsOpen) {
    const char* const missing[] = {"missing.raw"};
    const DetailSource source{true, missing, 1, NoDetail::kCreateEmpty};
    Flight flight;
    Step refused{false};
    EXPECT_EQ(StartFlight(flight, source, RecordStep, &refused), FlightStart::kNoDisplay);
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(fs::exists(kDetailFileName));
    EXPECT_FALSE(flight.render.has_value());

    Step opened;
    ASSERT_EQ(StartFlight(flight, source, RecordStep, &opened), FlightStart::kReady);
    // Together with the file's existence after the start, this places its creation after the
    // display step.
    EXPECT_FALSE(opened.picRawExisted);
    EXPECT_EQ(fs::file_size(kDetailFileName), 0u);
    EXPECT_NE(flight.detailStream, nullptr);
    // A file of no bytes reads as an all-zero image, so the frame is that of flat land.
    EXPECT_EQ(DrawFirst(flight), FirstFrame(DetailImage{}));
}

TEST_F(FlightStartTest, NoDetailFailsBeforeAnythingElseOrFliesFlat) {
    const char* const missing[] = {"missing.raw", "also-missing.raw"};
    Flight flight;
    Step step;
    EXPECT_EQ(StartFlight(flight, {true, missing, 2}, RecordStep, &step), FlightStart::kNoDetail);
    // With no NoDetail choice given, missing detail ends the start before the display is tried.
    EXPECT_EQ(step.calls, 0);
    EXPECT_EQ(flight.framebuffer, nullptr);
    EXPECT_FALSE(fs::exists(kDetailFileName));

    ASSERT_EQ(StartFlight(flight, {false, missing, 2, NoDetail::kFlat}, RecordStep, &step),
              FlightStart::kReady);
    // The failed start left the count at 0, so this 1 comes from the flat start alone.
    EXPECT_EQ(step.calls, 1);
    EXPECT_EQ(DrawFirst(flight), FirstFrame(DetailImage{}));
    EXPECT_FALSE(fs::exists(kDetailFileName));
}

}  // namespace
