// flyover-capture run in-process: what it writes, where, and what it leaves behind on errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#endif
#ifdef FLYOVER_CAPTURE_PNG
#include <png.h>
#endif
#include "render/march_table.h"
#include "render/render_frame.h"
#include "terrain/height_map.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#ifdef FLYOVER_CAPTURE_WEBP_DECODE
#include "tests/tools/capture/webp_decode.h"
#endif
#include "tools/capture/capture_run.h"
#include "tools/capture/render_pool.h"
#include "tools/capture/y4m_writer.h"

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::uint32_t>;
using Bytes = std::vector<std::uint8_t>;

// Four bytes per pixel: a 256 by 256 frame takes 262,144 bytes.
constexpr std::size_t kFrameBytes = kFramePixels * 4;

// Detail bytes 1 to 64 in a scattered pattern: rough terrain, so that rays march to many depths.
DetailImage TexturedDetail() {
    DetailImage detail;
    for (std::uint32_t k = 0; k < kMapCells; ++k) {
        // The product wraps at 32 bits and the shift keeps its top six bits, 0 to 63, so the sum
        // is 1 to 64 and never 0. Cells 0, 1 and 2 get 1, 40 and 16. The operands must stay
        // unsigned 32-bit for the wrap to be defined and the same on every platform.
        detail.cells[k] = static_cast<std::uint8_t>(1 + ((k * 2654435761u) >> 26));
    }
    return detail;
}

// Reads the words byte by byte through Le32 rather than copying memory, so the result does not
// depend on the host's byte order. The division drops an incomplete last word; callers that care
// check the byte count first.
Words FromLittleEndian(const Bytes& bytes) {
    Words words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = Le32(bytes, 4 * i);
    }
    return words;
}

// Frames drawn directly with RenderFrame from a fresh camera, one per elapsed time, one after
// another.
Words Reference(const DetailImage& detail, const std::vector<std::int32_t>& elapsed,
                MarchFn march = SelectMarch()) {
    // Static storage keeps the map off the stack. Each call synthesizes it again from its own
    // detail, so calls may follow one another but must not overlap in time.
    static HeightMap map;
    SynthesizeHeightMap(map, detail);
    std::vector<ViewRay> rays(kFramePixels);
    // A new state for each call means a fresh camera. Within the call the state moves on with each
    // frame, so a frame depends on how many were drawn before it and not only on its elapsed time.
    RenderState state(rays.data(), map, march);
    Words frames(elapsed.size() * kFramePixels);
    for (std::size_t i = 0; i < elapsed.size(); ++i) {
        RenderFrame(state, elapsed[i], frames.data() + i * kFramePixels);
    }
    return frames;
}

// What one run gave back. `out` stays empty when the test sends standard output to a path of its
// own.
struct Result {
    int code;
    Bytes out;
    std::string err;
};

// Each test runs in an empty working directory; standard output and error go to files outside it.
class CaptureRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory carries the test's name, so different tests do not share one.
        scratch_.emplace(std::string("capture-test-") + info->name());
        base_ = scratch_->path();
        // The working directory is one level below the scratch directory, and the stream files lie
        // beside it. A listing of "." therefore shows only what the test and the capture put
        // there.
        fs::create_directories(base_ / "work");
        fs::current_path(base_ / "work");
    }

    void TearDown() override { scratch_.reset(); }

    // Calls RunCapture as a command line would, with real files as its two streams. With
    // `outPath`, standard output goes there and is not read back, which allows a device such as
    // /dev/full.
    Result Run(std::vector<std::string> args, const char* outPath = nullptr) {
        args.insert(args.begin(), "flyover-capture");
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            // These pointers point into the strings of `args`, so `args` must not change from here
            // until RunCapture returns.
            argv.push_back(a.c_str());
        }
        const fs::path outFile = outPath != nullptr ? fs::path(outPath) : base_ / "stdout";
        const fs::path errFile = base_ / "stderr";
        std::FILE* out = std::fopen(outFile.string().c_str(), "wb");
        std::FILE* err = std::fopen(errFile.string().c_str(), "wb");
        Result result;
        result.code = RunCapture(static_cast<int>(argv.size()), argv.data(), out, err);
        // The streams are closed before the files are read, since text still in their buffers
        // would be missing otherwise.
        std::fclose(out);
        std::fclose(err);
        if (outPath == nullptr) {
            result.out = ReadBytes(outFile);
        }
        const Bytes errBytes = ReadBytes(errFile);
        result.err.assign(errBytes.begin(), errBytes.end());
        return result;
    }

    // Runs and expects success with nothing on either stream.
    void RunQuietly(const std::vector<std::string>& args) {
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks too.
        const Result r = Run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err, "");
    }

    // Runs quietly over the textured detail with `args`, the frames written to "out.raw" as well;
    // returns those frames.
    Words RunTextured(std::vector<std::string> args) {
        WriteDetail("textured.raw", TexturedDetail());
        // Inserted in front, so the test's own options follow. The caller's options add a second
        // output, and the raw frames of the same run serve as the reference for its pixels.
        args.insert(args.begin(), {"--detail", "textured.raw", "--raw", "out.raw"});
        RunQuietly(args);
        return FromLittleEndian(ReadBytes("out.raw"));
    }

    Words RunRaw(std::vector<std::string> args) {
        // Sends the frames to standard output, so a call leaves no file that a later listing would
        // show. The checks below are EXPECTs because ASSERT cannot be used in a function that
        // returns a value.
        args.insert(args.end(), {"--raw", "-"});
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.size() % kFrameBytes, 0u);
        return FromLittleEndian(r.out);
    }

    // Lists files and directories at every depth, relative to `dir` and with forward slashes on
    // every platform, so a leftover temporary file or an empty directory shows as well.
    static std::set<std::string> Listing(const fs::path& dir) {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            names.insert(fs::relative(entry.path(), dir).generic_string());
        }
        return names;
    }

    void WriteDetail(const fs::path& path, const DetailImage& detail) {
        WriteBytes(path, detail.cells, sizeof detail.cells);
    }

    // Optional because the directory's name is known only in SetUp, once the test is running.
    std::optional<ScratchDir> scratch_;
    fs::path base_;
};

TEST_F(CaptureRunTest, RawHoldsEachFrameInOrderAsLittleEndianWords) {
    WriteDetail("textured.raw", TexturedDetail());
    RunQuietly({"--detail", "textured.raw", "--frames", "4", "--start", "-1000", "--interval",
                "777", "--raw", "out.raw", "--jobs", "1"});
    const Bytes bytes = ReadBytes("out.raw");
    ASSERT_EQ(bytes.size(), 4 * kFrameBytes);
    const Words frames = FromLittleEndian(bytes);
    // The first frame comes one interval after the start: -1000 + 777 is -223, then 554, 1331 and
    // 2108. The negative start also shows that elapsed time is signed.
    EXPECT_EQ(frames, Reference(TexturedDetail(), {-223, 554, 1331, 2108}));
    for (int f = 1; f < 4; ++f) {
        EXPECT_FALSE(std::equal(frames.begin() + (f - 1) * kFramePixels,
                                frames.begin() + f * kFramePixels,
                                frames.begin() + f * kFramePixels))
            << "frames " << f << " and " << f + 1 << " are alike, so their order is not shown";
    }
    // Compares the whole directory, so a temporary file left beside the output fails the test.
    EXPECT_EQ(Listing("."), (std::set<std::string>{"out.raw", "textured.raw"}));
}

TEST_F(CaptureRunTest, ElapsedTimeWrapsPastTheLargestStart) {
    WriteDetail("textured.raw", TexturedDetail());
    const Words frames =
        RunRaw({"--detail", "textured.raw", "--frames", "2", "--start", "2147483647"});
    // With the default interval of 21 ms, one step past 2147483647 is INT32_MIN and the other 20
    // lead to INT32_MIN + 20; the second frame is 21 later.
    EXPECT_EQ(frames, Reference(TexturedDetail(), {INT32_MIN + 20, INT32_MIN + 41}));
}

TEST_F(CaptureRunTest, AnyJobCountGivesTheSameBytes) {
    WriteDetail("textured.raw", TexturedDetail());
    // Eleven frames cannot be shared out evenly among 2, 3 or 8 jobs, and 256, the largest count
    // allowed, leaves most jobs without a frame.
    const std::vector<std::string> common = {"--detail", "textured.raw", "--frames",
                                             "11",       "--interval",   "97"};
    const Words serial =
        RunRaw({common[0], common[1], common[2], common[3], common[4], common[5], "--jobs", "1"});
    ASSERT_EQ(serial.size(), 11u * kFramePixels);
    for (const char* jobs : {"2", "3", "8", "256"}) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--jobs", jobs});
        EXPECT_TRUE(RunRaw(args) == serial) << "--jobs " << jobs;
    }
}

TEST_F(CaptureRunTest, SkippedFramesLeaveTheCameraWhereRenderingThemWould) {
    WriteDetail("textured.raw", TexturedDetail());
    const Words all = RunRaw({"--detail", "textured.raw", "--frames", "7", "--interval", "30"});
    // Frames 6 and 7 of that run are drawn at 180 and 210 ms, as frames 1 and 2 here.
    const Words skipped = RunRaw({"--detail", "textured.raw", "--skip", "5", "--start", "150",
                                  "--frames", "2", "--interval", "30"});
    ASSERT_EQ(all.size(), 7u * kFramePixels);
    // The comparison takes its length from `skipped`: two frames, set against the sixth and
    // seventh of the full run.
    EXPECT_TRUE(std::equal(skipped.begin(), skipped.end(), all.begin() + 5 * kFramePixels));
}

TEST_F(CaptureRunTest, SkipsPastTheStandstillDrawItHoweverLong) {
    // 2^32 and 2^32 + 1 are 0 and 1 in 32 bits; 4e9 fits in 32 bits, the largest count does not.
    WriteDetail("textured.raw", TexturedDetail());
    // Draws the single frame that follows `skip` skipped ones. The elapsed time is the same for
    // every call, so only the camera can make the pictures differ.
    const auto frameAfter = [this](const char* skip) {
        return RunRaw({"--detail", "textured.raw", "--skip", skip, "--frames", "1"});
    };
    const Words standstill = frameAfter("4000000000");
    ASSERT_EQ(standstill.size(), kFramePixels);
    // These two guard the loop below: a count cut to 32 bits would turn 4294967296 into 0 and
    // 4294967297 into 1, and that shows only if those frames differ from the standstill.
    EXPECT_FALSE(standstill == frameAfter("0"));
    EXPECT_FALSE(standstill == frameAfter("1"));
    for (const char* skip : {"4294967296", "4294967297", "18446744073709551615"}) {
        EXPECT_TRUE(frameAfter(skip) == standstill) << "--skip " << skip;
    }
}

TEST_F(CaptureRunTest, EveryMarchDrawsTheSameFrames) {
    WriteDetail("textured.raw", TexturedDetail());
    const std::vector<std::string> common = {"--detail", "textured.raw", "--frames",
                                             "2",        "--skip",       "400"};
    // Run without --march, so the default is compared with every named march, "fast" included.
    const Words fast = RunRaw(common);
    ASSERT_EQ(fast.size(), 2u * kFramePixels);
    std::vector<std::string> names = {"fast", "reference", "simple"};
    for (const MarchEntry& entry : Marches()) {
        // The table can name marches this machine cannot run, so only those that report they can
        // are tried.
        if (entry.runsHere()) {
            names.emplace_back(entry.name);
        }
    }
    for (const std::string& name : names) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--march", name});
        EXPECT_TRUE(RunRaw(args) == fast) << name;
    }
}

TEST_F(CaptureRunTest, WithoutAnOutputNothingIsWritten) {
    WriteDetail("pic.raw", TexturedDetail());
    // Frames are asked for but no output is named, so the run has to succeed silently and leave
    // only the pic.raw that was there before.
    RunQuietly({"--frames", "3"});
    EXPECT_EQ(Listing("."), std::set<std::string>{"pic.raw"});
}

TEST_F(CaptureRunTest, HelpGoesToStandardOutput) {
    const Result r = Run({"--help"});
    EXPECT_EQ(r.code, 0);
    // Searching backwards from position 0 can match only there, so this tests that the text begins
    // with the usage line.
    EXPECT_EQ(std::string(r.out.begin(), r.out.end()).rfind("Usage: flyover-capture", 0), 0u);
    EXPECT_EQ(r.err, "");
}

TEST_F(CaptureRunTest, DetailComesFromTheFlagOrPicRaw) {
    DetailImage zeros{};
    WriteDetail("zeros.raw", zeros);
    // With no options the capture draws one frame at 21 ms, so a single elapsed time is enough for
    // each reference.
    const Words zeroFrame = Reference(zeros, {21});
    const Words texturedFrame = Reference(TexturedDetail(), {21});
    // If the two pictures were alike, the checks below could not tell which detail was read.
    ASSERT_NE(zeroFrame, texturedFrame);

    // Without pic.raw the detail is all zero, and no pic.raw is created.
    EXPECT_EQ(RunRaw({}), zeroFrame);
    EXPECT_FALSE(fs::exists("pic.raw"));

    WriteDetail("pic.raw", TexturedDetail());
    EXPECT_EQ(RunRaw({}), texturedFrame);
    // pic.raw is still present here, so this shows that the flag wins over it.
    EXPECT_EQ(RunRaw({"--detail", "zeros.raw"}), zeroFrame);

    // A short file leaves the rest of the image zero, as the program reads it.
    const DetailImage textured = TexturedDetail();
    // The textured bytes are never 0, so these 100 cells differ from the zeros that have to follow
    // them.
    const Bytes prefix(textured.cells, textured.cells + 100);
    WriteBytes("short.raw", prefix.data(), prefix.size());
    DetailImage padded{};
    std::copy(prefix.begin(), prefix.end(), padded.cells);
    EXPECT_EQ(RunRaw({"--detail", "short.raw"}), Reference(padded, {21}));

    // A pic.raw that is not a regular file counts as missing.
    fs::remove("pic.raw");
    // A directory takes the place of the file just removed. Reading falls back to zero detail
    // here, whereas a directory named by --detail is an error.
    fs::create_directory("pic.raw");
    EXPECT_EQ(RunRaw({}), zeroFrame);
}

// Every wrong use: exit code 2, one line on standard error, nothing on standard output and no
// file left behind.
TEST_F(CaptureRunTest, WrongUseFailsWithOneLineAndLeavesNothing) {
    // The directory and the plain file are the targets for cases below that need a path of the
    // wrong kind.
    fs::create_directory("sub");
    WriteBytes("plain.txt", "x", 1);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Range cases lie one step outside a limit, such as 0 and 257 for --jobs. "--raw --frames 2"
    // shows that an option is not taken as a value. Cases that pair a good a.raw with a later
    // mistake show that the good output is not left behind either.
    std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--frames"}, "--frames: missing value"},
        {{"--raw", "--frames", "2"}, "--raw: missing value"},
        {{"--frames", "0"}, "--frames: '0' is out of range (1 to 2147483647)"},
        {{"--frames", "-1"}, "--frames: '-1' is out of range"},
        {{"--frames", "2147483648"}, "--frames: '2147483648' is out of range"},
        {{"--frames", "12x"}, "--frames: '12x' is not a number"},
        {{"--frames", ""}, "--frames: '' is not a number"},
        {{"--frames", "+3"}, "--frames: '+3' is not a number"},
        {{"--frames", " 3"}, "--frames: ' 3' is not a number"},
        {{"--frames", "0x10"}, "--frames: '0x10' is not a number"},
        {{"--interval", "-1"}, "--interval: '-1' is out of range (0 to 2147483647)"},
        {{"--start", "2147483648"}, "--start: '2147483648' is out of range"},
        {{"--start", "-2147483649"}, "--start: '-2147483649' is out of range"},
        {{"--skip", "-1"}, "--skip: '-1' is out of range"},
        {{"--skip", "18446744073709551616"}, "--skip: '18446744073709551616' is out of range"},
        {{"--skip", "1e9"}, "--skip: '1e9' is not a number"},
        {{"--jobs", "0"}, "--jobs: '0' is out of range (1 to 256)"},
        {{"--jobs", "257"}, "--jobs: '257' is out of range (1 to 256)"},
        {{"--march", "turbo"}, "--march: 'turbo' is not fast, reference, simple, "},
        {{"--frames", "2", "--frames", "3"}, "--frames: given more than once"},
        {{"--raw", ""}, "--raw: the path is empty"},
        {{"--detail", "-"}, "--detail: cannot read standard input"},
        {{"--raw", "-", "--y4m", "-"}, "--raw and --y4m cannot both write to standard output"},
        {{"--raw", "same", "--y4m", "./same"}, "two outputs name the same file"},
        {{"--raw", "a.raw", "--frames", "2", "--bogus"}, "unknown option '--bogus'"},
        {{"--detail", "missing.raw", "--raw", "a.raw"}, "--detail missing.raw: no such file"},
        {{"--detail", "sub", "--raw", "a.raw"}, "--detail sub: not a regular file"},
        {{"--raw", "nodir/a.raw"}, "--raw nodir/a.raw: cannot create"},
        {{"--raw", "sub"}, "--raw sub: is a directory"},
        {{"--y4m", "nodir/a.y4m", "--raw", "a.raw"}, "--y4m nodir/a.y4m: cannot create"},
#ifdef FLYOVER_CAPTURE_PNG
        {{"--png", "-"}, "--png: cannot write to standard output"},
        {{"--png", "plain.txt"}, "--png plain.txt: not a directory"},
        {{"--raw", "a.raw", "--png", "nodir/frames"}, "--png nodir/frames: cannot create"},
#else
        {{"--png", "frames"}, "--png: not available in this build"},
#endif
#ifdef FLYOVER_CAPTURE_WEBP
        {{"--webp", "-"}, "--webp: cannot write to standard output"},
        {{"--webp", "a.webp", "--interval", "16777216"}, "--webp: an interval above 16777215 ms"},
        {{"--webp", "a.webp", "--frames", "2147483647"}, "--webp: the animation would last"},
#else
        {{"--webp", "a.webp"}, "--webp: not available in this build"},
#endif
    };
#ifndef _WIN32
    // NOTE: the WebAssembly build's file system under node has no FIFOs, and it has no threads.
#ifndef __EMSCRIPTEN__
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // Opening a named pipe for reading normally waits for a writer, and none comes here, so the
    // capture has to refuse it by its type instead of hanging.
    cases.push_back({{"--detail", "fifo"}, "--detail fifo: not a regular file"});
    cases.push_back({{"--colour-map", "fifo"}, "--colour-map fifo: not a regular file"});
#endif
    if (geteuid() != 0) {  // permissions do not bind root
        WriteBytes("locked.raw", "x", 1);
        fs::permissions("locked.raw", fs::perms::none);
        cases.push_back({{"--detail", "locked.raw"}, "--detail locked.raw: cannot be opened"});
    }
#endif
    // Taken after all the fixtures exist, the pipe and the locked file included, and compared
    // after every case, so a leftover is reported at the case that made it.
    const std::set<std::string> before = Listing(".");
    for (const Case& c : cases) {
        // Names the case by its first one or two arguments in every failure below.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err.rfind("flyover-capture: ", 0), 0u) << r.err;
        // Looks for the message anywhere after the program's name, so an entry may give just the
        // part that matters.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(Listing("."), before);
    }
}

TEST_F(CaptureRunTest, OutputsReplaceOldFilesOnlyWhenComplete) {
    WriteBytes("out.raw", "old", 3);
    RunQuietly({"--raw", "out.raw", "--frames", "2"});
    EXPECT_EQ(ReadBytes("out.raw").size(), 2 * kFrameBytes);
    // The old three bytes are gone and no temporary file stays beside the new one.
    EXPECT_EQ(Listing("."), std::set<std::string>{"out.raw"});
}

#ifndef _WIN32
// A link is followed and kept; a named pipe is written into, never replaced by a file.
TEST_F(CaptureRunTest, LinksAndPipesStayWhatTheyAre) {
    fs::create_directory("real");
    WriteBytes("real/target.raw", "old", 3);
    // The target is relative to the link's own directory, here the working directory.
    fs::create_symlink("real/target.raw", "link.raw");
    RunQuietly({"--raw", "link.raw", "--frames", "1"});
    EXPECT_TRUE(fs::is_symlink("link.raw"));
    EXPECT_EQ(ReadBytes("real/target.raw").size(), kFrameBytes);
    // Any temporary file made next to the link's target must be gone too.
    EXPECT_EQ(Listing("real"), std::set<std::string>{"target.raw"});

#ifndef __EMSCRIPTEN__
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // The reader opens without waiting for a writer and drains the pipe while the capture runs.
    const int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    // The reading end has to be open before the capture starts, since opening a pipe for writing
    // normally waits for a reader.
    ASSERT_GE(reader, 0);
    std::atomic<bool> finished{false};
    Bytes received;
    // The reading needs its own thread: two frames are 524,288 bytes, more than a pipe usually
    // holds, so the capture would block if nothing took the bytes out while it writes.
    std::thread drain([&] {
        std::uint8_t buffer[65536];
        for (;;) {
            // Once the capture has returned, a read that finds the pipe empty means it is done.
            const bool last = finished;
            // Gives 0 while no writer has the pipe open and -1 while it is open but empty. Neither
            // means the end until `last` is set, because the capture may not have started writing.
            // `finished` is read before this call so that bytes written just before it was set are
            // still collected.
            const ssize_t n = read(reader, buffer, sizeof buffer);
            if (n > 0) {
                received.insert(received.end(), buffer, buffer + n);
            } else if (last) {
                return;
            } else {
                std::this_thread::yield();
            }
        }
    });
    const Result r = Run({"--raw", "pipe", "--frames", "2"});
    finished = true;
    // The thread owns `received` until it has ended, so the join has to come before the size is
    // checked and before the descriptor is closed.
    drain.join();
    close(reader);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(received.size(), 2 * kFrameBytes);
    EXPECT_EQ(fs::status("pipe").type(), fs::file_type::fifo);
#endif
}
#endif

#ifdef __linux__
TEST_F(CaptureRunTest, AFailedWriteRemovesEveryOutput) {
    std::vector<std::string> args = {"--raw", "-", "--y4m", "movie.y4m", "--frames", "3"};
#ifdef FLYOVER_CAPTURE_PNG
    args.insert(args.end(), {"--png", "made"});
#endif
    // Every write to /dev/full fails as if the disk were full, so the raw output breaks while the
    // other outputs are under way.
    const Result r = Run(args, "/dev/full");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--raw -: write failed"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The movie has to be removed, and so does the PNG directory that the run itself would have
    // made.
    EXPECT_TRUE(Listing(".").empty());
}
#endif

TEST_F(CaptureRunTest, Y4mHoldsEachFrameAsFullPlanesTopRowFirst) {
    const Words frames = RunTextured({"--frames", "2", "--interval", "40", "--y4m", "out.y4m"});
    const Bytes y4m = ReadBytes("out.y4m");
    const std::string header = "YUV4MPEG2 W256 H256 F1000:40 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
    // Each frame is the six bytes of "FRAME\n" and three full planes of 65,536 bytes, 196,614 in
    // all. The size is asserted first, so the pointers below stay inside the buffer.
    ASSERT_EQ(y4m.size(), header.size() + 2 * (6 + 3 * kFramePixels));
    EXPECT_EQ(std::string(y4m.begin(), y4m.begin() + header.size()), header);
    for (int f = 0; f < 2; ++f) {
        const auto* frame = y4m.data() + header.size() + f * (6 + 3 * kFramePixels);
        ASSERT_EQ(std::string(frame, frame + 6), "FRAME\n");
        const std::uint8_t* planes = frame + 6;
        for (int i = 0; i < kFramePixels; ++i) {
            // The stream starts with the top row, which is the last in memory: i = 0 reads row
            // 255, and i = 65,535 reads row 0.
            const int row = kFrameHeight - 1 - i / kFrameWidth;
            const std::uint32_t word =
                frames[f * kFramePixels + row * kFrameWidth + i % kFrameWidth];
            // A word holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The expected
            // values come from ToYCbCr itself, so this checks where samples are placed, not the
            // arithmetic of the conversion.
            const YCbCr c =
                ToYCbCr(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                        static_cast<std::uint8_t>(word));
            ASSERT_EQ(planes[i], c.y) << "pixel " << i;
            ASSERT_EQ(planes[kFramePixels + i], c.cb) << "pixel " << i;
            ASSERT_EQ(planes[2 * kFramePixels + i], c.cr) << "pixel " << i;
        }
    }
    // With no interval, the stream still has a frame rate: one frame per millisecond.
    RunQuietly({"--frames", "1", "--interval", "0", "--y4m", "zero.y4m"});
    const Bytes zero = ReadBytes("zero.y4m");
    EXPECT_EQ(std::string(zero.begin(), zero.begin() + 30), "YUV4MPEG2 W256 H256 F1000:1 Ip");
}

#ifdef FLYOVER_CAPTURE_PNG
TEST_F(CaptureRunTest, PngTopRowIsTheLastRowInMemory) {
    const Words frames = RunTextured({"--frames", "2", "--skip", "150", "--png", "frames"});
    // File numbers start at 1 and are padded to six digits, so sorting by name keeps the frames in
    // order.
    EXPECT_EQ(Listing("frames"), (std::set<std::string>{"frame-000001.png", "frame-000002.png"}));
    for (int f = 0; f < 2; ++f) {
        const std::string path = "frames/frame-00000" + std::to_string(f + 1) + ".png";
        png_image image{};
        // libpng's simplified reader needs the version set, and the rest of the structure zeroed,
        // before the first call.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
        EXPECT_EQ(image.width, 256u);
        EXPECT_EQ(image.height, 256u);
        // Checked before the next line overwrites it: after the header is read, this field
        // describes the file itself, so an alpha channel or a colour table would show.
        EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        image.format = PNG_FORMAT_RGB;
        Bytes rgb(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
        const std::uint32_t* words = frames.data() + f * kFramePixels;
        // The top and bottom rows differ (sky against ground), so a flipped image would show.
        ASSERT_NE(words[0], words[(kFrameHeight - 1) * kFrameWidth]);
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                // PNG row 0 is memory row 255. The comparison masks off the word's top byte, which
                // is no part of the colour.
                const std::uint32_t word = words[(kFrameHeight - 1 - y) * kFrameWidth + x];
                const std::uint8_t* p = &rgb[3 * (y * kFrameWidth + x)];
                ASSERT_EQ((p[0] << 16) | (p[1] << 8) | p[2], static_cast<int>(word & 0xFFFFFF))
                    << "frame " << f + 1 << " at (" << x << ", " << y << ")";
            }
        }
    }
}
#endif

#ifdef FLYOVER_CAPTURE_WEBP_DECODE
TEST_F(CaptureRunTest, WebpAnimationHoldsEveryFrameExactly) {
    const Words frames = RunTextured({"--frames", "3", "--interval", "50", "--webp", "out.webp"});
    // Decoded independently of the raw output, which comes from the same run and gives the
    // expected pixels.
    const DecodedWebp webp = DecodeWebp(ReadBytes("out.webp"));
    ASSERT_TRUE(webp.valid);
    EXPECT_EQ(webp.width, 256u);
    EXPECT_EQ(webp.height, 256u);
    EXPECT_EQ(webp.frameCount, 3u);
    // Fatal, since the loop indexes the three frames directly.
    ASSERT_EQ(webp.frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(webp.frames[f].timestamp, 50 * (f + 1));  // the end of the frame
        const std::uint32_t* words = frames.data() + f * kFramePixels;
        for (int i = 0; i < kFramePixels; ++i) {
            const std::uint32_t word =
                words[(kFrameHeight - 1 - i / kFrameWidth) * kFrameWidth + i % kFrameWidth];
            const std::uint8_t* p = webp.frames[f].rgba.data() + 4 * i;
            // Compared exactly, with no tolerance, so the animation has to be lossless.
            ASSERT_EQ((p[0] << 16) | (p[1] << 8) | p[2], static_cast<int>(word & 0xFFFFFF))
                << "frame " << f + 1 << " pixel " << i;
            // Every pixel has to be fully opaque, whatever the top byte of the frame's word holds.
            ASSERT_EQ(p[3], 255);
        }
    }
}
#endif

}  // namespace
