// flyover-detail run in-process: the bytes it writes, on which stream, and what a failure leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>

#include <csignal>
#endif

#include "terrain/builtin_terrain.h"
#include "terrain/detail_fit.h"
#include "terrain/picture_colour.h"
#include "terrain/shipped_detail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tools/detail/detail_run.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cells(const DetailImage& image) {
    return Bytes(image.cells, image.cells + kMapCells);
}

std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct Result {
    int code;
    Bytes out;
    std::string err;
};

// Each test runs in an empty directory; the streams are files outside it, standard input holding
// `input`.
class DetailRunTest : public InEmptyDirectory {
protected:
    void SetUp() override {
        InEmptyDirectory::SetUp();
        fs::create_directory("work");
        fs::current_path("work");
    }

    Result Run(std::vector<const char*> args, const Bytes& input = {}) {
        args.insert(args.begin(), "flyover-detail");
        WriteBytes(dir() / "stdin", input);
        std::FILE* in = std::fopen((dir() / "stdin").string().c_str(), "rb");
        std::FILE* out = std::fopen((dir() / "stdout").string().c_str(), "wb");
        std::FILE* err = std::fopen((dir() / "stderr").string().c_str(), "wb");
        Result result;
        result.code = RunDetail(static_cast<int>(args.size()), args.data(), in, out, err);
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
        result.out = ReadBytes(dir() / "stdout");
        const Bytes errBytes = ReadBytes(dir() / "stderr");
        result.err.assign(errBytes.begin(), errBytes.end());
        return result;
    }
};

TEST_F(DetailRunTest, WritesTheFittedImageToAFileOrStandardOutput) {
    // With no options it writes the shipped terrain, the one built into the programs.
    DetailImage shipped;
    MakeShippedDetail(shipped);
    WriteBytes("pic.raw", {'o', 'l', 'd'});
    const Result toFile = Run({"pic.raw"});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    EXPECT_TRUE(toFile.out.empty());
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(ReadBytes("pic.raw"), Cells(shipped));
    EXPECT_EQ(Listing(), std::set<std::string>{"pic.raw"});

    // A picture from standard input, the image to standard output: the picture's heights, fitted.
    Bytes picture(kMapCells);
    for (int i = 0; i < kMapCells; ++i) {
        picture[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    std::vector<std::uint8_t> heights(kMapCells);
    ScalePicture(picture.data(), {10, 200}, heights.data());
    DetailImage fitted;
    FitDetailImage(heights.data(), fitted);
    const Result toStdout = Run({"--from", "-", "--low", "10", "--high", "200", "-"}, picture);
    ASSERT_EQ(toStdout.code, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, Cells(fitted));
    EXPECT_EQ(Listing(), std::set<std::string>{"pic.raw"});
}

TEST_F(DetailRunTest, HelpGoesToStandardOutputAndAWrongUseToError) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(std::string(help.out.begin(), help.out.end()).rfind("Usage: flyover-detail", 0), 0u);
    EXPECT_EQ(help.err, "");
    const Result wrong = Run({"--octaves", "9", "x.raw"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.out.empty());
    EXPECT_EQ(wrong.err, "flyover-detail: --octaves: '9' is out of range (1 to 7) (try --help)\n");
}

// A raw picture is exactly 65,536 bytes, from a file or from standard input: one byte fewer or
// more is refused in one line, never cut to size or padded, and leaves no image.
TEST_F(DetailRunTest, ARawPictureIsExactlyItsSize) {
    struct Case {
        std::size_t size;
        const char* holds;  // what the refusal says the input holds; empty: accepted
    };
    const Case cases[] = {{0, "0 bytes"},
                          {1, "1 byte"},
                          {kMapCells - 1, "65535 bytes"},
                          {kMapCells, ""},
                          {kMapCells + 1, "more than 65,536 bytes"},
                          {2 * kMapCells, "more than 65,536 bytes"}};
    for (const Case& c : cases) {
        // Grey levels that fit well: a ramp with some texture, its last bytes different.
        Bytes picture(c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            picture[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        }
        WriteBytes(dir() / "picture.gray", picture);
        for (const bool fromStdin : {false, true}) {
            SCOPED_TRACE(std::to_string(c.size) + " bytes from " +
                         (fromStdin ? "standard input" : "a file"));
            const std::string from = fromStdin ? "-" : (dir() / "picture.gray").string();
            const Result r =
                Run({"--from", from.c_str(), "out.raw"}, fromStdin ? picture : Bytes{});
            if (*c.holds == '\0') {
                EXPECT_EQ(r.code, 0) << r.err;
                EXPECT_EQ(ReadBytes("out.raw").size(), static_cast<std::size_t>(kMapCells));
                fs::remove("out.raw");
                continue;
            }
            EXPECT_EQ(r.code, 2);
            const std::string name = fromStdin ? std::string("standard input") : "'" + from + "'";
            EXPECT_EQ(r.err, "flyover-detail: " + name + " holds " + c.holds +
                                 "; a picture is 256x256 grey bytes, 65,536 in all, or a PNG, "
                                 "JPEG, WebP or GIF\n");
            EXPECT_TRUE(Listing().empty());
        }
    }
}

TEST_F(DetailRunTest, AStyleWritesItsBuiltInTerrainAndListPrintsThemAll) {
    const Result list = Run({"--style", "list"});
    ASSERT_EQ(list.code, 0) << list.err;
    const std::string listed(list.out.begin(), list.out.end());
    const auto image = std::make_unique<DetailImage>();
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        EXPECT_NE(listed.find("\n  " + std::string(terrain.name) + " "), std::string::npos)
            << terrain.name;
        const Result r = Run({"--style", terrain.name, "out.raw"});
        ASSERT_EQ(r.code, 0) << r.err;
        terrain.make(*image);
        EXPECT_EQ(ReadBytes("out.raw"), Cells(*image)) << terrain.name;
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"out.raw"});
}

TEST_F(DetailRunTest, AColourMapComesWithThePictureItsImageFollows) {
    Bytes picture(kMapCells);
    for (int i = 0; i < kMapCells; ++i) {
        picture[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    WriteBytes("picture.gray", picture);
    Bytes grey(kColourMapBytes);
    GreyColourMap(picture.data(), grey.data());
    // To two files; then the map to standard output and the image to a file.
    const Result files = Run({"--from", "picture.gray", "--colour-map-out", "map.rgb", "out.raw"});
    ASSERT_EQ(files.code, 0) << files.err;
    EXPECT_EQ(ReadBytes("map.rgb"), grey);
    const Bytes image = ReadBytes("out.raw");
    EXPECT_EQ(image.size(), static_cast<std::size_t>(kMapCells));
    const Result toStdout = Run({"--from", "picture.gray", "--colour-map-out", "-", "two.raw"});
    ASSERT_EQ(toStdout.code, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, grey);
    EXPECT_EQ(ReadBytes("two.raw"), image);
}

TEST_F(DetailRunTest, StylesAndColourMapsRefuseWhatTheyCannotUse) {
    WriteBytes("picture.gray", Bytes(kMapCells, 9));
    WriteBytes("old.raw", {'o', 'l', 'd'});
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--style", "moon", "out.raw"}, "--style: 'moon' is not a built-in terrain"},
        {{"--style", "dunes", "--from", "picture.gray", "out.raw"}, "--style makes a fixed"},
        {{"--style", "dunes", "--seed", "3", "out.raw"}, "--style makes a fixed"},
        {{"--style", "dunes", "--high", "200", "out.raw"}, "--style makes a fixed"},
        {{"--colour-map-out", "map.rgb", "out.raw"}, "--colour-map-out writes a picture's"},
        {{"--style", "dunes", "--colour-map-out", "map.rgb", "out.raw"},
         "--colour-map-out writes a picture's"},
        {{"--from", "picture.gray", "--colour-map-out", "-", "-"}, "the detail image and"},
        {{"--from", "picture.gray", "--colour-map-out", "old.raw", "old.raw"},
         "two outputs name the same file old.raw"},
        {{"--from", "missing.gray", "--colour-map-out", "map.rgb", "out.raw"},
         "cannot open 'missing.gray'"},
        // One output cannot be made: the other, on standard output, is not written either.
        {{"--from", "picture.gray", "--colour-map-out", "no/map.rgb", "-"},
         "--colour-map-out no/map.rgb: cannot create"},
        {{"--from", "picture.gray", "--colour-map-out", "-", "no/out.raw"},
         "no/out.raw: cannot create"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.error;
        EXPECT_EQ(r.err.rfind("flyover-detail: " + std::string(c.error), 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.error;
        EXPECT_EQ(Listing(), (std::set<std::string>{"old.raw", "picture.gray"})) << c.error;
        EXPECT_EQ(ReadBytes("old.raw"), (Bytes{'o', 'l', 'd'})) << c.error;
    }
}

// The image is written under a temporary name and renamed into place once complete: a run that
// fails, before or during the write, leaves the file that was there and nothing beside it.
TEST_F(DetailRunTest, AFailedRunLeavesTheOldFileUntouched) {
    const Bytes old = {'o', 'l', 'd'};
    WriteBytes("pic.raw", old);
    const Result badPicture = Run({"--from", "missing.gray", "pic.raw"});
    EXPECT_EQ(badPicture.code, 2);
    EXPECT_NE(badPicture.err.find("cannot open 'missing.gray'"), std::string::npos);
    EXPECT_EQ(ReadBytes("pic.raw"), old);
    EXPECT_EQ(Listing(), std::set<std::string>{"pic.raw"});

#ifdef __linux__
    // Files may grow to 1,000 bytes only: the write of 65,536 fails part way, as on a full disk.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small = {1000, limit.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result full = Run({"pic.raw"});
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(full.code, 2);
    EXPECT_EQ(full.err.rfind("flyover-detail: pic.raw: write failed (", 0), 0u) << full.err;
    EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
    EXPECT_EQ(ReadBytes("pic.raw"), old);
    EXPECT_EQ(Listing(), std::set<std::string>{"pic.raw"});
#endif
}

}  // namespace
