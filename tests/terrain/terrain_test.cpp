// The deposit walk, the heightmap's synthesis and the detail file's reading in every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "terrain/detail_image.h"
#include "terrain/height_map.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

DetailImage Filled(std::uint8_t value) {
    DetailImage image;
    std::fill(std::begin(image.cells), std::end(image.cells), value);
    return image;
}

// The heightmap as the deposit walk alone leaves it: a detail byte of 1 decrements to 0.
HeightMap WalkOnly() {
    HeightMap map;
    SynthesizeHeightMap(map, Filled(1));
    return map;
}

TEST(DepositWalk, FirstStepsFollowTheTruncatingWalk) {
    const std::array<int, 12> lowBits = {3, 1, 2, 1, 2, 2, 0, 1, 1, 3, 3, 0};
    std::int32_t value = 0;
    int firstWrap = 0, firstNegative = 0;
    for (int step = 1; step <= 12; ++step) {
        const std::int64_t exactProduct = static_cast<std::int64_t>(value) * 147;
        value = NextWalkValue(value);
        if (step == 1) {
            EXPECT_EQ(value, 1147);
        }
        if (firstWrap == 0 && (exactProduct > INT32_MAX || exactProduct < INT32_MIN)) {
            firstWrap = step;
        }
        if (firstNegative == 0 && value < 0) {
            firstNegative = step;
        }
        EXPECT_EQ(static_cast<std::uint32_t>(value) & 3u, static_cast<unsigned>(lowBits[step - 1]))
            << "step " << step;
    }
    EXPECT_EQ(firstWrap, 7);
    EXPECT_EQ(firstNegative, 7);
}

TEST(DepositWalk, DivisionTruncatesTowardZero) {
    // -17 * 147 = -2499; divided by 16 that truncates to -156, where a shift or a floor
    // division gives -157.
    EXPECT_EQ(NextWalkValue(-17), -156 + 1147);
    EXPECT_EQ(NextWalkValue(17), 156 + 1147);
}

TEST(DepositWalk, LeavesTheKnownCellCounts) {
    const HeightMap map = WalkOnly();
    std::array<int, 256> histogram{};
    for (std::uint8_t cell : map.cells) {
        ++histogram[cell];
    }
    for (int value = 0; value < 256; ++value) {
        if (value % 32 != 0 || value > 224) {
            EXPECT_EQ(histogram[value], 0) << "value " << value;
        }
    }
    EXPECT_EQ(histogram[224], 65);
    EXPECT_EQ(histogram[192], 222);
    EXPECT_EQ(histogram[160], 957);

    EXPECT_EQ(map.cells[0], 32);
    EXPECT_EQ(map.cells[3], 128);
    EXPECT_EQ(std::count_if(map.cells, map.cells + 256, [](std::uint8_t c) { return c != 0; }),
              187);
    // The first three deposits land on cells 257, 512 and 768.
    for (int cell : {257, 512, 768}) {
        EXPECT_NE(map.cells[cell], 0) << "cell " << cell;
    }
    // Nine deposits are aimed at row 236, column 89; the ceiling keeps it at 224.
    EXPECT_EQ(map.cells[236 * 256 + 89], 224);
}

TEST(Synthesis, AllZeroDetailGivesAllWhite) {
    HeightMap map;
    SynthesizeHeightMap(map, Filled(0));
    EXPECT_TRUE(
        std::all_of(map.cells, map.cells + kMapCells, [](std::uint8_t c) { return c == 255; }));
}

TEST(Synthesis, DetailIsDecrementedAndTakenFrom128PlacesOn) {
    const HeightMap walk = WalkOnly();
    DetailImage detail = Filled(1);
    struct Case {
        int cell;
        std::uint8_t detailByte;
    };
    // Column 5 pairs with column 133 of its row; column 200 with column 72 of the next row; the
    // last cells pair with the start of row 0.
    const std::vector<Case> cases = {
        {5, 0x06}, {10 * 256 + 200, 0x1F}, {65535, 0x02}, {65500, 0x11}};
    for (const Case& c : cases) {
        detail.cells[(c.cell + 128) % kMapCells] = c.detailByte;
    }
    HeightMap map;
    SynthesizeHeightMap(map, detail);
    for (const Case& c : cases) {
        EXPECT_EQ(map.cells[c.cell], walk.cells[c.cell] | (c.detailByte - 1)) << "cell " << c.cell;
    }
    int changed = 0;
    for (int i = 0; i < kMapCells; ++i) {
        changed += map.cells[i] != walk.cells[i];
    }
    EXPECT_LE(changed, static_cast<int>(cases.size()));
}

class DetailFile : public InEmptyDirectory {
protected:
    static void Write(const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(kDetailFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static DetailImage Load() {
        DetailImage image{};
        std::FILE* stream = nullptr;
        LoadDetailImage(stream, image);
        if (stream != nullptr) {
            std::fclose(stream);
        }
        return image;
    }
};

TEST_F(DetailFile, MissingIsCreatedEmptyAndReadAsZero) {
    for (int run = 0; run < 2; ++run) {  // the second run finds the empty file
        const DetailImage image = Load();
        EXPECT_TRUE(fs::is_regular_file(kDetailFileName));
        EXPECT_EQ(fs::file_size(kDetailFileName), 0u);
        EXPECT_TRUE(std::all_of(image.cells, image.cells + kMapCells,
                                [](std::uint8_t c) { return c == 0; }));
    }
}

TEST_F(DetailFile, ReadsAtMostTheFirst65536BytesAndNeverChangesTheFile) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{65535},
                                   std::size_t{65536}, std::size_t{65536 + 4096}}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        // Text-file control bytes are ordinary data: CR LF pairs, a lone CR and end-of-file
        // characters between and after them. A text-mode read collapses the first pair and stops
        // at the first 0x1A; the buffer keeps raw bytes past that point, so only a pair before
        // the first 0x1A shows the fault.
        const std::uint8_t specials[] = {13, 10, 13, 65, 26, 13, 10, 26, 10, 255, 0};
        for (std::size_t i = 0; i < size && i < std::size(specials); ++i) {
            bytes[i] = specials[i];
        }
        Write(bytes);
        const DetailImage image = Load();
        for (std::size_t k = 0; k < static_cast<std::size_t>(kMapCells); ++k) {
            const std::uint8_t expected = k < size ? bytes[k] : 0;
            ASSERT_EQ(image.cells[k], expected) << "size " << size << " entry " << k;
        }
        EXPECT_EQ(fs::file_size(kDetailFileName), size);
        std::ifstream again(kDetailFileName, std::ios::binary);
        const std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(again)), {});
        EXPECT_EQ(after, bytes) << "size " << size;
    }
}

TEST_F(DetailFile, StreamStaysOpenForTheCaller) {
    Write(std::vector<std::uint8_t>(10, 9));
    DetailImage image{};
    std::FILE* stream = nullptr;
    LoadDetailImage(stream, image);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
}

TEST_F(DetailFile, DirectoryIsNotReadAndLeftAlone) {
    fs::create_directory(kDetailFileName);
    const DetailImage image = Load();
    EXPECT_TRUE(fs::is_directory(kDetailFileName));
    EXPECT_TRUE(
        std::all_of(image.cells, image.cells + kMapCells, [](std::uint8_t c) { return c == 0; }));
}

#ifndef _WIN32
// NOTE: the WebAssembly build's file system under node has no FIFOs (mkfifo makes a plain file).
#ifndef __EMSCRIPTEN__
TEST_F(DetailFile, FifoIsNotOpened) {
    // Opening a FIFO with no writer would block for ever.
    ASSERT_EQ(mkfifo(kDetailFileName, 0600), 0);
    DetailImage image{};
    std::FILE* stream = nullptr;
    LoadDetailImage(stream, image);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(fs::status(kDetailFileName).type(), fs::file_type::fifo);
}
#endif

TEST_F(DetailFile, DanglingLinkIsNotCreatedThrough) {
    fs::create_symlink(dir() / "elsewhere.raw", kDetailFileName);
    const DetailImage image = Load();
    EXPECT_FALSE(fs::exists(dir() / "elsewhere.raw"));
    EXPECT_TRUE(fs::is_symlink(kDetailFileName));
    EXPECT_EQ(image.cells[0], 0);
}

TEST_F(DetailFile, LinkToARegularFileIsRead) {
    {
        std::ofstream out("real.raw", std::ios::binary);
        out.put(42);
    }
    fs::create_symlink("real.raw", kDetailFileName);
    EXPECT_EQ(Load().cells[0], 42);
}
#endif

TEST_F(DetailFile, ExplicitFileThatIsMissingIsNotCreated) {
    DetailImage image{};
    std::FILE* stream = nullptr;
    EXPECT_FALSE(ReadDetailFile(stream, "absent.raw", image));
    EXPECT_FALSE(ReadDetailAndClose("absent.raw", image));
    EXPECT_FALSE(fs::exists("absent.raw"));
}

TEST_F(DetailFile, ReadAndCloseLeavesTheFileAsItWas) {
    {
        std::ofstream out("copy.raw", std::ios::binary);
        out.put(7);
    }
    DetailImage image{};
    image.cells[1] = 9;
    EXPECT_TRUE(ReadDetailAndClose("copy.raw", image));
    EXPECT_EQ(image.cells[0], 7);
    EXPECT_EQ(image.cells[1], 9);  // a short file leaves the rest as it was
    EXPECT_EQ(fs::file_size("copy.raw"), 1u);
}

}  // namespace
