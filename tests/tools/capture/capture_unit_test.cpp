// The pieces of flyover-capture that need no files: the command line, the frame schedule, the
// camera skip and the pixel conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/march.h"
#include "render/march_table.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_pixels.h"
#include "tools/capture/frame_schedule.h"
#include "tools/capture/y4m_writer.h"

namespace {

// Puts the program name in front, since ParseCaptureArgs takes an argv whose first entry is not an
// option. The vector is passed by value, so this insertion never reaches the caller's list.
ParseOutcome Parse(std::vector<const char*> args, CaptureOptions& options, std::string& error) {
    args.insert(args.begin(), "flyover-capture");
    return ParseCaptureArgs(static_cast<int>(args.size()), args.data(), options, error);
}

// Compares field by field with EXPECT, so one run reports every field that differs. A field added
// to CaptureOptions must be added here too, or the tests below will not notice when a parse
// changes it.
void ExpectSameOptions(const CaptureOptions& a, const CaptureOptions& b) {
    EXPECT_EQ(a.detailPath, b.detailPath);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.intervalMs, b.intervalMs);
    EXPECT_EQ(a.startMs, b.startMs);
    EXPECT_EQ(a.skip, b.skip);
    EXPECT_EQ(a.jobs, b.jobs);
    EXPECT_EQ(a.march, b.march);
    EXPECT_EQ(a.rawPath, b.rawPath);
    EXPECT_EQ(a.pngDir, b.pngDir);
    EXPECT_EQ(a.webpPath, b.webpPath);
    EXPECT_EQ(a.y4mPath, b.y4mPath);
}

TEST(CaptureOptionsTest, NoArgumentsKeepTheDefaults) {
    CaptureOptions options;
    std::string error;
    ASSERT_EQ(Parse({}, options, error), ParseOutcome::kRun);
    EXPECT_EQ(options.frames, 1u);
    EXPECT_EQ(options.intervalMs, 21u);
    EXPECT_EQ(options.startMs, 0);
    EXPECT_EQ(options.skip, 0u);
    EXPECT_EQ(options.jobs, 0u);
    // The expectation asks SelectMarch instead of naming a function, so it holds whichever march
    // that call picks.
    EXPECT_EQ(options.march, SelectMarch());
    EXPECT_TRUE(options.detailPath.empty());
    EXPECT_TRUE(options.rawPath.empty());
    EXPECT_TRUE(options.pngDir.empty());
    EXPECT_TRUE(options.webpPath.empty());
    EXPECT_TRUE(options.y4mPath.empty());
}

// Each row pairs arguments with the one change they should make to default options. Because the
// whole struct is compared afterwards, a flag that sets its own field but also disturbs another
// one fails.
TEST(CaptureOptionsTest, AcceptsEveryFlagUpToItsLimits) {
    struct Case {
        std::vector<const char*> args;
        std::function<void(CaptureOptions&)> expect;
    };
    // Both spellings are covered, "--flag value" and "--flag=value". "--raw=a=b" must split at the
    // first equals sign only, and "-5" and "-" must be taken as values although they begin with a
    // dash.
    const Case cases[] = {
        {{"--frames", "7"}, [](CaptureOptions& o) { o.frames = 7; }},
        {{"--frames=2147483647"}, [](CaptureOptions& o) { o.frames = 2147483647u; }},
        {{"--interval", "0"}, [](CaptureOptions& o) { o.intervalMs = 0; }},
        {{"--interval=2147483647"}, [](CaptureOptions& o) { o.intervalMs = 2147483647u; }},
        {{"--start", "-2147483648"}, [](CaptureOptions& o) { o.startMs = INT32_MIN; }},
        {{"--start=2147483647"}, [](CaptureOptions& o) { o.startMs = INT32_MAX; }},
        {{"--start", "-5"}, [](CaptureOptions& o) { o.startMs = -5; }},
        {{"--skip", "1000000000"}, [](CaptureOptions& o) { o.skip = 1000000000u; }},
        {{"--skip", "18446744073709551615"}, [](CaptureOptions& o) { o.skip = UINT64_MAX; }},
        {{"--jobs", "1"}, [](CaptureOptions& o) { o.jobs = 1; }},
        {{"--jobs", "256"}, [](CaptureOptions& o) { o.jobs = 256; }},
        {{"--march", "simple"}, [](CaptureOptions& o) { o.march = MarchRaysReference; }},
        {{"--march", "reference"}, [](CaptureOptions& o) { o.march = MarchRaysReference; }},
        {{"--march", "soft"}, [](CaptureOptions& o) { o.march = MarchRaysReferenceSoft; }},
        {{"--march=portable"}, [](CaptureOptions& o) { o.march = FindMarch("portable")->march; }},
        {{"--march=fast"}, [](CaptureOptions& o) { o.march = SelectMarch(); }},
        {{"--detail", "d.raw"}, [](CaptureOptions& o) { o.detailPath = std::string("d.raw"); }},
        {{"--raw", "-"}, [](CaptureOptions& o) { o.rawPath = std::string("-"); }},
        {{"--raw=a=b"}, [](CaptureOptions& o) { o.rawPath = std::string("a=b"); }},
        {{"--y4m", "-"}, [](CaptureOptions& o) { o.y4mPath = std::string("-"); }},
        {{"--raw", "f.raw", "--y4m", "-"},
         [](CaptureOptions& o) {
             // A raw file and a y4m stream on standard output may be asked for in the same run.
             o.rawPath = std::string("f.raw");
             o.y4mPath = std::string("-");
         }},
        {{"--frames", "3", "--interval", "40", "--start", "100", "--skip", "9", "--jobs", "2"},
         [](CaptureOptions& o) {
             o.frames = 3;
             o.intervalMs = 40;
             o.startMs = 100;
             o.skip = 9;
             o.jobs = 2;
         }},
#ifdef FLYOVER_CAPTURE_PNG
        {{"--png", "dir"}, [](CaptureOptions& o) { o.pngDir = std::string("dir"); }},
#endif
#ifdef FLYOVER_CAPTURE_WEBP
        {{"--webp", "a.webp"}, [](CaptureOptions& o) { o.webpPath = std::string("a.webp"); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        CaptureOptions options;
        std::string error;
        ASSERT_EQ(Parse(c.args, options, error), ParseOutcome::kRun) << error;
        // The expected options start from the same defaults as the parsed ones, and the row's
        // function then edits them.
        CaptureOptions expected;
        c.expect(expected);
        ExpectSameOptions(options, expected);
    }
}

TEST(CaptureOptionsTest, EveryMarchOfTheTableIsNamedAndListed) {
    // Each row's name picks its march where this processor runs it, and is refused with that
    // said where it does not; the help's list of marches and the error for a wrong name hold
    // every row.
    // The help with its wrapping undone: every run of spaces and line ends as one space.
    std::string usage;
    // Folding the whitespace lets the search below match a description that the help breaks over
    // two lines: "a", a line end and four spaces, then "b" become "a b". The help has to begin
    // with a visible character, because back() needs a string that is not empty.
    for (const char c : CaptureUsage()) {
        if (c != ' ' && c != '\n') {
            usage += c;
        } else if (usage.back() != ' ') {
            usage += ' ';
        }
    }
    std::string wrong;
    CaptureOptions options;
    // No row is called "turbo", so this leaves in `wrong` the message that should list every valid
    // name.
    ASSERT_EQ(Parse({"--march", "turbo"}, options, wrong), ParseOutcome::kError);
    for (const MarchEntry& entry : Marches()) {
        SCOPED_TRACE(entry.name);
        std::string error;
        const ParseOutcome outcome = Parse({"--march", entry.name}, options, error);
        if (entry.runsHere()) {
            ASSERT_EQ(outcome, ParseOutcome::kRun) << error;
            EXPECT_EQ(options.march, entry.march);
        } else {
            EXPECT_EQ(outcome, ParseOutcome::kError);
            EXPECT_EQ(error, std::string("--march: this processor does not run ") + entry.name);
        }
        // The leading space stops a name from matching as the tail of a longer word. The trailing
        // one means that the last description also needs a space or a line end after it in the
        // help.
        EXPECT_NE(usage.find(std::string(" ") + entry.name + " " + entry.what + " "),
                  std::string::npos);
        EXPECT_NE(wrong.find(std::string(" ") + entry.name), std::string::npos) << wrong;
    }
}

// Help is asked for both before and after an unknown flag, so the parser may not return an error
// at the first bad argument without having looked for a help flag in the rest.
TEST(CaptureOptionsTest, HelpWinsOverEverything) {
    CaptureOptions options;
    std::string error;
    EXPECT_EQ(Parse({"--frames", "3", "--help", "--bogus"}, options, error), ParseOutcome::kHelp);
    EXPECT_EQ(Parse({"--bogus", "--help"}, options, error), ParseOutcome::kHelp);
    EXPECT_EQ(Parse({"-h"}, options, error), ParseOutcome::kHelp);
    EXPECT_NE(std::string(CaptureUsage()).find("--frames N"), std::string::npos);
}

TEST(CaptureOptionsTest, AFailedParseLeavesTheOptionsAlone) {
    CaptureOptions options;
    std::string error;
    // "--frames 5" is valid and comes before the bad "--jobs 0", so a parser that stored values as
    // it went would leave frames at 5. Zero is the default job count, yet it is refused when
    // typed.
    ASSERT_EQ(Parse({"--frames", "5", "--jobs", "0"}, options, error), ParseOutcome::kError);
    ExpectSameOptions(options, CaptureOptions{});
}

TEST(FrameScheduleTest, ElapsedTimeWrapsAt32Bits) {
    struct Case {
        std::int32_t start;
        std::uint32_t interval;
        std::uint32_t frame;
        std::int32_t elapsed;
    };
    // The sum start + interval * frame is taken modulo 2^32 and read as signed: -1000 + 777 * 2 =
    // 554, while INT32_MAX + 21 is 2^31 + 20, which reads as INT32_MIN + 20. Likewise 2147483647 *
    // 2 = 2^32 - 2 reads as -2.
    const Case cases[] = {
        {0, 21, 1, 21},
        {0, 21, 3, 63},
        {-100, 0, 5, -100},
        {-1000, 777, 2, 554},
        {INT32_MAX, 21, 1, INT32_MIN + 20},
        {0, 2147483647u, 2, -2},
        {INT32_MIN, 1, 2147483647u, -1},
        {5, 2147483647u, 2147483647u, 6},  // (2^31 - 1)^2 = 1 modulo 2^32
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameElapsedMs(c.start, c.interval, c.frame), c.elapsed)
            << c.start << " + " << c.frame << " * " << c.interval;
    }
}

// The plain answer that SkipCamera is measured against: one StepCamera call per step, from a
// default camera. Its cost grows with the count, so it cannot serve for the huge count tested
// further down.
CameraState Stepped(std::uint64_t steps) {
    CameraState camera;
    for (std::uint64_t i = 0; i < steps; ++i) {
        StepCamera(camera);
    }
    return camera;
}

// Compares bits, not values, so 0.0 and -0.0 count as different. memcmp reads padding as well, so
// a new field that brings padding into CameraState could make equal states compare unequal.
bool SameBits(const CameraState& a, const CameraState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SkipCameraTest, EqualsThatManySteps) {
    for (std::uint64_t steps : {0u, 1u, 2u, 315u, 100000u, 3000000u}) {
        CameraState camera;
        SkipCamera(camera, steps);
        EXPECT_TRUE(SameBits(camera, Stepped(steps))) << steps << " steps";
    }
}

TEST(SkipCameraTest, AnyCountBeyondTheStandstillGivesTheStandstill) {
    // The camera stops once rowPos reaches -2^24 and the bob once bobPhase reaches 2^19; from
    // then on a step changes nothing.
    CameraState still;
    // From 2^24 on, neighbouring floats are 2 apart, so a step of 1 or less is rounded away. At
    // 2^19 they are 1/16 apart, which loses any step below 1/32.
    still.rowPos = -16777216.0f;
    still.bobPhase = 524288.0f;
    StepCamera(still);
    CameraState again = still;
    // A second step must change nothing. Without this check `still` might not be the resting
    // state, and the comparison at the end would prove nothing.
    StepCamera(again);
    ASSERT_TRUE(SameBits(again, still));
    CameraState camera;
    SkipCamera(camera, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(SameBits(camera, still));
}

TEST(FramePixelsTest, LittleEndianWordsAndTopRowFirstRgb) {
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    for (int i = 0; i < kFramePixels; ++i) {
        // Word 0 is 0x77000000 and word 1 is 0x77010203. Three different colour bytes show up a
        // swapped order, and the 0x77 on top must appear in the raw bytes but not in the RGB ones.
        framebuffer[i] = 0x77000000u + static_cast<std::uint32_t>(i) * 0x010203u;
    }
    std::vector<std::uint8_t> bytes(kRawFrameBytes);
    ToLittleEndian(framebuffer.data(), bytes.data());
    const std::uint8_t firstWord[] = {0x00, 0x00, 0x00, 0x77};
    const std::uint8_t secondWord[] = {0x03, 0x02, 0x01, 0x77};
    EXPECT_EQ(std::memcmp(bytes.data(), firstWord, 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, secondWord, 4), 0);

    std::vector<std::uint8_t> rgb(kRgbFrameBytes);
    ToRgbTopRowFirst(framebuffer.data(), rgb.data());
    // The first RGB pixel is the top-left one, word W * (H - 1); the last is word W - 1.
    const std::uint32_t topLeft = framebuffer[kFrameWidth * (kFrameHeight - 1)];
    EXPECT_EQ(rgb[0], (topLeft >> 16) & 0xFF);
    EXPECT_EQ(rgb[1], (topLeft >> 8) & 0xFF);
    EXPECT_EQ(rgb[2], topLeft & 0xFF);
    const std::uint32_t bottomRight = framebuffer[kFrameWidth - 1];
    EXPECT_EQ(rgb[kRgbFrameBytes - 3], (bottomRight >> 16) & 0xFF);
    EXPECT_EQ(rgb[kRgbFrameBytes - 1], bottomRight & 0xFF);
}

TEST(YCbCrTest, LimitedRangeWithNeutralGreys) {
    for (int g = 0; g < 256; ++g) {
        const auto grey = static_cast<std::uint8_t>(g);
        const YCbCr c = ToYCbCr(grey, grey, grey);
        // Greys must give exactly 128 for both chroma values, as one step off would tint them.
        // Luma may be off by up to one: grey 128 is 125.93 exactly, so 125 and 126 both pass.
        EXPECT_EQ(c.cb, 128) << g;
        EXPECT_EQ(c.cr, 128) << g;
        EXPECT_NEAR(c.y, 16 + 219 * g / 255.0, 1.0) << g;
    }
    // The two ends are held exactly, without the tolerance of the loop.
    EXPECT_EQ(ToYCbCr(0, 0, 0).y, 16);
    EXPECT_EQ(ToYCbCr(255, 255, 255).y, 235);
    // The sky and the primaries stay within one step of the exact BT.601 values.
    const std::uint8_t colours[][3] = {{0x77, 0x55, 0xDD}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (const auto& rgb : colours) {
        const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const YCbCr c = ToYCbCr(rgb[0], rgb[1], rgb[2]);
        EXPECT_NEAR(c.y, 16 + 219 * y, 1.0);
        // The divisors scale each difference to between -0.5 and 0.5. For pure red y is 0.299, so
        // Cr is 128 + 224 * 0.701 / 1.402 = 240 and Cb is about 90.2.
        EXPECT_NEAR(c.cb, 128 + 224 * (b - y) / 1.772, 1.0);
        EXPECT_NEAR(c.cr, 128 + 224 * (r - y) / 1.402, 1.0);
    }
}

}  // namespace
