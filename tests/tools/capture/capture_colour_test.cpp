// flyover-capture's colour in-process: --palette and --colour-map against the frames drawn with
// their hit cells and coloured directly, --terrain, and every colour option it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/colour.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "terrain/builtin_terrain.h"
#include "terrain/height_map.h"
#include "terrain/picture_colour.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tools/capture/capture_run.h"

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::uint32_t>;
using Bytes = std::vector<std::uint8_t>;

// A colour map whose every cell has its own colour: red the column, green the row, blue mixed.
Bytes PatternMap() {
    Bytes rgb(kColourMapBytes);
    // The green shift splits the index into row and column, as a map row is 256 cells long. Cell
    // 258 gets red 2 (258 mod 256), green 1 and blue 84 (258 * 37 >> 4 is 596, cut to its low
    // byte). A lookup that swaps rows and columns or shifts by one cell therefore changes the
    // colour.
    for (int i = 0; i < kMapCells; ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(i);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(i * 37 >> 4);
    }
    return rgb;
}

// `frames` frames of the built-in terrain `name`, 21 ms apart from a fresh camera, drawn with
// their hit cells and coloured by `palette` and `rgb` (none when empty).
Words Coloured(const char* name, int frames, const Palette& palette, const Bytes& rgb) {
    const auto detail = std::make_unique<DetailImage>();
    const auto map = std::make_unique<HeightMap>();
    FindBuiltinTerrain(name)->make(*detail);
    SynthesizeHeightMap(*map, *detail);
    const auto colourMap = std::make_unique<ColourMap>();
    if (!rgb.empty()) {
        ColourMapFromBytes(rgb.data(), *colourMap);
    }
    std::vector<ViewRay> rays(kFramePixels);
    std::vector<std::uint16_t> cells(kFramePixels);
    Words grey(kFramePixels);
    Words out(static_cast<std::size_t>(frames) * kFramePixels);
    // The state carries the camera from one RenderFrame call to the next, so the frames have to be
    // drawn in order from one state. The reference march is used here whichever march the capture
    // picks, so the two sides need not share one.
    RenderState state(rays.data(), *map, MarchRaysReference);
    // Set before the first frame, since ColourFrame looks up each pixel's map cell in this buffer.
    // Both `cells` and `grey` are overwritten frame by frame; only `out` keeps all of them.
    state.hitCells = cells.data();
    for (int f = 0; f < frames; ++f) {
        // The first frame is drawn one interval after the start, not at 0: three frames fall at
        // 21, 42 and 63 ms. The step has to stay equal to the --interval that Run passes.
        RenderFrame(state, 21 * (f + 1), grey.data());
        ColourFrame(grey.data(), cells.data(), palette, rgb.empty() ? nullptr : colourMap.get(),
                    out.data() + static_cast<std::size_t>(f) * kFramePixels);
    }
    return out;
}

// What one in-process run gave back. `frames` stays empty when the run left no out.raw.
struct Result {
    int code;
    Words frames;  // the raw output's words
    std::string err;
};

class CaptureColourTest : public InEmptyDirectory {
protected:
    // Puts the program name and the shared options before `args`, so a test names only what it
    // varies. The argv pointers point into the strings of `args`, which must not change once they
    // are collected.
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"flyover-capture", "--interval", "21", "--raw", "out.raw"});
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        std::FILE* out = std::fopen((dir() / "stdout").string().c_str(), "wb");
        std::FILE* err = std::fopen((dir() / "stderr").string().c_str(), "wb");
        Result result;
        result.code = RunCapture(static_cast<int>(argv.size()), argv.data(), out, err);
        // Closing flushes the stream buffers, so both files are complete before the error text is
        // read back.
        std::fclose(out);
        std::fclose(err);
        const Bytes errBytes = ReadBytes(dir() / "stderr");
        result.err.assign(errBytes.begin(), errBytes.end());
        // A refused run leaves no out.raw, which is not an error here. The name is relative, so
        // the test has to run in its own directory, and a file from an earlier run in the same
        // test would be read again.
        if (fs::exists("out.raw")) {
            const Bytes raw = ReadBytes("out.raw");
            for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) {
                result.frames.push_back(Le32(raw, i));
            }
        }
        return result;
    }
};

TEST_F(CaptureColourTest, APaletteColoursEveryFrameOnAnyNumberOfJobs) {
    // Drawn once and compared with both runs, so one job and three jobs have to agree with the
    // direct drawing as well as with each other.
    const Words expected = Coloured("islands", 3, *FindPalette("earth"), {});
    for (const char* jobs : {"1", "3"}) {
        const Result r =
            Run({"--terrain", "islands", "--palette", "earth", "--frames", "3", "--jobs", jobs});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.frames == expected) << "--jobs " << jobs;
    }
}

TEST_F(CaptureColourTest, AColourMapColoursEachPixelByItsCellUnderThePalettesSky) {
    WriteBytes("map.rgb", PatternMap());
    // The first case passes no --palette at all and expects the grey palette, which pins the
    // default; the second names its palette.
    const struct {
        std::vector<std::string> palette;
        const char* name;
    } cases[] = {{{}, "grey"}, {{"--palette", "dusk"}, "dusk"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--terrain", "mesas", "--colour-map", "map.rgb",
                                         "--frames",  "2",     "--jobs",       "2"};
        args.insert(args.end(), c.palette.begin(), c.palette.end());
        const Result r = Run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.frames == Coloured("mesas", 2, *FindPalette(c.name), PatternMap())) << c.name;
    }
}

TEST_F(CaptureColourTest, GreyIsTheFramesAsDrawnAndATerrainItsDetailImage) {
    const auto detail = std::make_unique<DetailImage>();
    FindBuiltinTerrain("glacier")->make(*detail);
    WriteBytes("glacier.raw", detail->cells, sizeof detail->cells);
    // Both runs write out.raw, but each Result holds its own copy of the words, so the second run
    // does not disturb the first. The first run gives neither --terrain nor --palette and serves
    // as the plain drawing.
    const Result fromFile = Run({"--detail", "glacier.raw", "--frames", "2"});
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    const Result grey = Run({"--terrain", "glacier", "--palette", "grey", "--frames", "2"});
    ASSERT_EQ(grey.code, 0) << grey.err;
    EXPECT_TRUE(grey.frames == fromFile.frames);
    EXPECT_EQ(grey.frames.size(), 2u * kFramePixels);
}

TEST_F(CaptureColourTest, WrongColourOptionsFailWithOneLineAndWriteNothing) {
    // One byte below and one byte above the exact size, so that a check off by one in either
    // direction shows.
    WriteBytes("short.rgb", Bytes(kColourMapBytes - 1));
    WriteBytes("long.rgb", Bytes(kColourMapBytes + 1));
    WriteBytes("empty.rgb", Bytes());
    WriteBytes("detail.raw", Bytes(kMapCells));
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--colour-map", "short.rgb"},
         "--colour-map short.rgb holds 196607 bytes; a colour map is 196,608 bytes"},
        {{"--colour-map", "long.rgb"}, "--colour-map long.rgb holds more than 196,608 bytes"},
        {{"--colour-map", "empty.rgb"}, "--colour-map empty.rgb holds 0 bytes"},
        {{"--colour-map", "missing.rgb"}, "--colour-map missing.rgb: no such file"},
        {{"--colour-map", "."}, "--colour-map .: not a regular file"},
        {{"--colour-map", "-"}, "--colour-map: cannot read standard input"},
        {{"--palette", "sepia"}, "--palette: 'sepia' is not a palette this build knows"},
        {{"--terrain", "moon"}, "--terrain: 'moon' is not a built-in terrain this build knows"},
        {{"--terrain", "dunes", "--detail", "detail.raw"},
         "--terrain and --detail cannot be given together"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.error;
        // Position 0 means the message has to begin with this text; it may go on after it, as the
        // entries with shortened messages need.
        EXPECT_EQ(r.err.find("flyover-capture: " + std::string(c.error)), 0u) << r.err;
        // The first newline has to be the last character, so there is exactly one line. With no
        // output at all both sides would be the largest size_t, so it is the prefix check above
        // that catches a silent failure.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // Run always asks for out.raw and no run in this test succeeds, so the file can exist only
        // if a refused run created it.
        EXPECT_FALSE(fs::exists("out.raw")) << c.error;
    }
}

}  // namespace
