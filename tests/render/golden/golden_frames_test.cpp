// Golden frames: the SHA-256 of flyover-capture's --raw output for fixed detail images and
// schedules, with every march the tool names. The digests were recorded once from a build whose
// frames had been matched against an independent implementation, so a mistake anywhere in the
// set-up (camera, view rays, origin, floating-point mode, detail file) shows as a wrong digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "render/march_table.h"
#include "terrain/map.h"
#include "terrain/sha256.h"
#include "terrain/shipped_detail.h"
#include "tests/harness/random.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/capture/steered_flight.h"
#include "tools/capture/capture_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The program's march and every march of the table, as --march names them ("reference" and
// "simple" name the build's reference march, a row of the table, and the capture tests check
// that they draw the same).
std::vector<const char*> MarchNames() {
    std::vector<const char*> names = {"fast"};
    for (const MarchEntry& entry : Marches()) {
        names.push_back(entry.name);
    }
    return names;
}

// The detail files the cases read.
enum class Detail { kShipped, kOnes, kZeros, kRandom, kShort, kLineEnds };

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    Random{0x5EED}.Fill(bytes.data(), bytes.size());
    return bytes;
}

// Random bytes with text-file control bytes throughout: CR LF pairs, lone CRs and end-of-file
// characters (0x1A) between and after them. A reader that translates line ends gets a different
// image; one that stops at 0x1A as well leaves raw bytes past it, so the file begins with a pair.
Bytes LineEndBytes() {
    Bytes bytes = RandomBytes(kMapCells);
    for (std::size_t k = 0; k + 2 < bytes.size(); k += 97) {
        const std::size_t kind = k / 97 % 4;
        if (kind == 0) {
            bytes[k] = '\r';
            bytes[k + 1] = '\n';
        } else if (kind == 1) {
            bytes[k] = '\r';
            bytes[k + 1] = 'x';
        } else if (kind == 2) {
            bytes[k] = 0x1A;
        } else {
            bytes[k] = '\n';
            bytes[k + 1] = '\r';
            bytes[k + 2] = '\n';
        }
    }
    return bytes;
}

Bytes DetailBytes(Detail detail) {
    switch (detail) {
        case Detail::kShipped: {
            DetailImage image;
            MakeShippedDetail(image);
            return Bytes(image.cells, image.cells + kMapCells);
        }
        case Detail::kOnes:
            return Bytes(kMapCells, 1);
        case Detail::kZeros:
            return Bytes(kMapCells, 0);
        case Detail::kRandom:
            return RandomBytes(kMapCells);
        case Detail::kShort:  // the top half of the map; the rest of the image stays zero
            return RandomBytes(kMapCells / 2);
        case Detail::kLineEnds:
            return LineEndBytes();
    }
    return {};
}

struct GoldenCase {
    const char* name;
    Detail detail;
    std::vector<std::string> schedule;  // flyover-capture's options besides --detail and --march
    const char* digest;
};

// To re-record after a change meant to change the pictures: run this test and copy each digest it
// reports here.
const GoldenCase kCases[] = {
    {"shipped_first_frames",
     Detail::kShipped,
     {"--frames", "3"},
     "2d583698232c721056c24bd503e929359edbff2133d2876246c99528e009984f"},
    {"ones",
     Detail::kOnes,
     {"--frames", "2"},
     "3874b18c536c82c6fe11e95f680d3a113bf5f9a88541198187a5253ac70d5d38"},
    {"zeros",
     Detail::kZeros,
     {"--frames", "2"},
     "d026c7331aa3a2202e80b2367e0982734bfcb35cb41d2c77673baa06b1f196e0"},
    {"random",
     Detail::kRandom,
     {"--frames", "2"},
     "9fd29708dbf110dfc09fcb000c89f93c70e6935a14bdb210d1c5ffa57368a4eb"},
    {"short_file",
     Detail::kShort,
     {"--frames", "2"},
     "c8d9529253b8b2a6e3328795ea45ebe3fee25470de9da6aab653382ccb70ae14"},
    {"line_end_bytes",
     Detail::kLineEnds,
     {"--frames", "2"},
     "ea9dcb012e8280fdb260270463fd7fcd35ffab99eee73f6603b5bb62fb3b7dfa"},
    // The cosine is even and both extremes round to 2^31 in single, so they draw the same frames.
    {"interval_0_lowest_start",
     Detail::kShipped,
     {"--start", "-2147483648", "--interval", "0", "--frames", "2"},
     "6123a3c9265c6ad21a7ce7e476001685d1c5cf160b182ad4bc2e9970497a5a97"},
    {"interval_0_highest_start",
     Detail::kShipped,
     {"--start", "2147483647", "--interval", "0", "--frames", "2"},
     "6123a3c9265c6ad21a7ce7e476001685d1c5cf160b182ad4bc2e9970497a5a97"},
    {"start_above_2_24",
     Detail::kShipped,
     {"--start", "16777301", "--frames", "3"},
     "8d92adf6144ee8e3b72f685861aafb1bd511e09f2fee8a3d9645776080c1dc47"},
    {"start_near_2_31",
     Detail::kShipped,
     {"--start", "2147483600", "--frames", "3"},
     "88e883ab6959233cf9203d0a216ecd04dd8de91bbae1125bb55bcc6ddbf3b03e"},
    // The row position stops moving after 17,057,332 steps, the bob after 22,918,665. At this
    // start one ray of the first frame has a sample that rounds differently with a 53-bit
    // significand.
    {"skip_to_row_rest",
     Detail::kShipped,
     {"--skip", "17100000", "--start", "294880", "--frames", "2"},
     "b8a9a4db8359a087e54a7d00babddad2ab5676827e03775d3d3beea98dafa3f1"},
    {"skip_past_bob_rest",
     Detail::kShipped,
     {"--skip", "30000000", "--frames", "2"},
     "ce9fd5a1df4bf2e9b852d5ca2059fa426e5f8ebaed74b81a7620897d1de59678"},
};

// The case's arguments, reading "detail.raw" and writing "frames.raw".
std::vector<std::string> Arguments(const GoldenCase& c, const char* march) {
    std::vector<std::string> args = {"--detail", "detail.raw", "--march",
                                     march,      "--raw",      "frames.raw"};
    args.insert(args.end(), c.schedule.begin(), c.schedule.end());
    return args;
}

// Shown by name in test output.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// The digest of the frames flyover-capture writes to "frames.raw" with `args`, in the test's
// directory; "" when it fails.
std::string DigestOfRun(std::vector<std::string> args) {
    args.insert(args.begin(), "flyover-capture");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    std::FILE* out = std::fopen("stdout.txt", "wb");
    std::FILE* err = std::fopen("stderr.txt", "wb");
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "cannot open the run's standard streams";
        return "";
    }
    const int code = RunCapture(static_cast<int>(argv.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    const Bytes message = ReadBytes("stderr.txt");
    EXPECT_EQ(code, 0) << std::string(message.begin(), message.end());
    const Bytes frames = ReadBytes("frames.raw");
    return code == 0 ? Sha256Hex(frames.data(), frames.size()) : "";
}

// Whether the test is skipped because this processor does not run `march`.
bool SkipsMarch(const char* march) {
    const MarchEntry* entry = FindMarch(march);
    return entry != nullptr && !entry->runsHere();
}

class GoldenFrames : public InEmptyDirectory,
                     public ::testing::WithParamInterface<std::tuple<GoldenCase, const char*>> {};

TEST_P(GoldenFrames, RawOutputHasTheRecordedDigest) {
    const auto& [c, march] = GetParam();
    if (SkipsMarch(march)) {
        GTEST_SKIP() << "this processor does not run " << march;
    }
    WriteBytes("detail.raw", DetailBytes(c.detail));
    EXPECT_EQ(DigestOfRun(Arguments(c, march)), c.digest);
}

// A case's name and its march's, for a test of the pair.
template <class Pair>
std::string CaseName(const ::testing::TestParamInfo<Pair>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenFrames,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::ValuesIn(MarchNames())),
                         CaseName<GoldenFrames::ParamType>);

// Replays of flight records: neutral frames at a golden case's times draw that case's frames,
// over a built-in terrain or a detail image; the scripted pilot's steered flight (through every
// limit of the steering) draws the digest recorded for it.
struct ReplayCase {
    const char* name;
    Detail detail;                    // given as --detail: the record's terrain
    std::vector<std::int32_t> times;  // the neutral frames' elapsedMs; empty: the steered fixture
    const char* digest;
};

const GoldenCase& Golden(const char* name) {
    for (const GoldenCase& c : kCases) {
        if (std::string(c.name) == name) {
            return c;
        }
    }
    return kCases[0];
}

const ReplayCase kReplays[] = {
    {"neutral_shipped", Detail::kShipped, {21, 42, 63}, Golden("shipped_first_frames").digest},
    {"neutral_random", Detail::kRandom, {21, 42}, Golden("random").digest},
    {"neutral_near_2_31",
     Detail::kShipped,
     {2147483621, 2147483642, -2147483633},
     Golden("start_near_2_31").digest},
    {"steered",
     Detail::kShipped,
     {},
     "f3c1ba155fe0fd1e8289da5a6d1a94acf980851d8bd1e6e006a5eca115a5228c"},
};

void PrintTo(const ReplayCase& c, std::ostream* os) {
    *os << c.name;
}

class GoldenReplays : public InEmptyDirectory,
                      public ::testing::WithParamInterface<std::tuple<ReplayCase, const char*>> {};

TEST_P(GoldenReplays, RawOutputHasTheRecordedDigest) {
    const auto& [c, march] = GetParam();
    if (SkipsMarch(march)) {
        GTEST_SKIP() << "this processor does not run " << march;
    }
    const Bytes detail = DetailBytes(c.detail);
    WriteBytes("detail.raw", detail);
    DetailImage image{};
    std::copy(detail.begin(), detail.end(), image.cells);
    WriteBytes("flight.flight",
               c.times.empty() ? SteeredFixtureRecord() : NeutralRecord(image, c.times));
    EXPECT_EQ(DigestOfRun({"--replay", "flight.flight", "--detail", "detail.raw", "--march", march,
                           "--raw", "frames.raw"}),
              c.digest);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenReplays,
                         ::testing::Combine(::testing::ValuesIn(kReplays),
                                            ::testing::ValuesIn(MarchNames())),
                         CaseName<GoldenReplays::ParamType>);

#ifdef FLYOVER_CAPTURE_PATH
class GoldenProgram : public InEmptyDirectory {};

// The program itself writes the same bytes as the in-process run.
TEST_F(GoldenProgram, WritesTheRecordedBytes) {
    const GoldenCase& c = kCases[0];
    WriteBytes("detail.raw", DetailBytes(c.detail));
    std::string command = std::string("\"") + FLYOVER_CAPTURE_PATH + "\"";
    for (const std::string& a : Arguments(c, "fast")) {
        command += " " + a;
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes frames = ReadBytes("frames.raw");
    EXPECT_EQ(Sha256Hex(frames.data(), frames.size()), c.digest);
}
#endif

}  // namespace
