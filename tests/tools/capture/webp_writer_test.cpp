// --webp written as the frames come: each frame in the file before the next is made, a container
// that decodes to every frame's exact colours, and the outputs it cannot finish refused whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/frame.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#ifdef FLYOVER_CAPTURE_WEBP_DECODE
#include "tests/tools/capture/webp_decode.h"
#endif
#include "tools/capture/frame_pixels.h"
#include "tools/capture/webp_writer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// The tags of the chunks after "RIFF size WEBP", walked by their sizes (padded to even counts);
// a chunk that runs past the end shows as "short".
std::vector<std::string> ChunkTags(const Bytes& file) {
    std::vector<std::string> tags;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::uint32_t size = Le32(file, at + 4);
        if (at + 8 + size > file.size()) {
            tags.emplace_back("short");
            break;
        }
        tags.emplace_back(reinterpret_cast<const char*>(file.data() + at), 4);
        at += 8 + size + (size & 1);
    }
    return tags;
}

// A noisy frame of its own for each `frame`: every colour differs from its neighbours'.
Words Frame(std::uint32_t frame) {
    Words words(kFramePixels);
    for (std::uint32_t i = 0; i < words.size(); ++i) {
        words[i] = ((i + 1) * 2654435761u + frame * 40503u) >> 8 | 0xFF000000u;
    }
    return words;
}

class WebpWriterTest : public InEmptyDirectory {};

TEST_F(WebpWriterTest, WritesEachFrameBeforeTheNextAndDecodesToItsColours) {
    for (const std::uint32_t frames : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        WebpAnimation webp;
        std::string error;
        ASSERT_TRUE(BeginWebpAnimation("out.webp", frames, 40, webp, error)) << error;
        const std::string temporary = webp.file.replacement.temporary;
        for (std::uint32_t f = 1; f <= frames; ++f) {
            ASSERT_TRUE(WriteWebpFrame(webp, Frame(f).data(), error)) << error;
            ASSERT_EQ(std::fflush(webp.file.stream), 0);
            // The frame is in the file already: nothing is held back for the end.
            const std::vector<std::string> tags = ChunkTags(ReadBytes(temporary));
            EXPECT_EQ(tags.size(), 2 + f);
            EXPECT_EQ(tags.back(), "ANMF");
        }
        ASSERT_TRUE(CommitWebpAnimation(webp, error)) << error;
        EXPECT_FALSE(fs::exists(temporary));

        const Bytes file = ReadBytes("out.webp");
        ASSERT_GE(file.size(), 30u);
        EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(file, 4), file.size() - 8);
        EXPECT_EQ(std::memcmp(file.data() + 8, "WEBP", 4), 0);
        std::vector<std::string> expected = {"VP8X", "ANIM"};
        expected.resize(2 + frames, "ANMF");
        EXPECT_EQ(ChunkTags(file), expected);
#ifdef FLYOVER_CAPTURE_WEBP_DECODE
        const DecodedWebp decodedFile = DecodeWebp(file);
        ASSERT_TRUE(decodedFile.valid);
        EXPECT_EQ(decodedFile.width, 256u);
        EXPECT_EQ(decodedFile.height, 256u);
        EXPECT_EQ(decodedFile.frameCount, frames);
        EXPECT_EQ(decodedFile.loopCount, 0u);
        ASSERT_EQ(decodedFile.frames.size(), frames);
        std::vector<std::uint8_t> rgb(kRgbFrameBytes);
        for (std::uint32_t f = 1; f <= frames; ++f) {
            const DecodedWebpFrame& decoded = decodedFile.frames[f - 1];
            EXPECT_EQ(decoded.timestamp, static_cast<int>(40 * f));  // the end of the frame
            ToRgbTopRowFirst(Frame(f).data(), rgb.data());
            for (int i = 0; i < kFramePixels; ++i) {
                ASSERT_EQ(std::memcmp(&decoded.rgba[4 * i], &rgb[3 * i], 3), 0)
                    << "frame " << f << " pixel " << i;
                ASSERT_EQ(decoded.rgba[4 * i + 3], 255);
            }
        }
#endif
    }
}

// What the file cannot hold is said in one line, and no file is left: a pipe, which cannot seek
// back to the size, and a frame that would take the file past what the RIFF size counts.
TEST_F(WebpWriterTest, RefusesWhatItCannotFinish) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const int reader = open("pipe", O_RDONLY | O_NONBLOCK);  // so that the writer's open returns
    ASSERT_GE(reader, 0);
    WebpAnimation webp;
    std::string error;
    EXPECT_FALSE(BeginWebpAnimation("pipe", 2, 21, webp, error));
    close(reader);
    EXPECT_EQ(error.rfind("--webp pipe: cannot hold an animation", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(webp.file.stream, nullptr);

    ASSERT_TRUE(BeginWebpAnimation("big.webp", 2, 21, webp, error)) << error;
    ASSERT_TRUE(WriteWebpFrame(webp, Frame(1).data(), error)) << error;
    // As if the frames so far had filled the file but for a few bytes.
    webp.riffBytes = kMaxWebpRiffBytes - 100;
    EXPECT_FALSE(WriteWebpFrame(webp, Frame(2).data(), error));
    EXPECT_EQ(error, "--webp big.webp: the animation would pass 4 GiB, the most a WebP file holds");
    DiscardWebpAnimation(webp);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"pipe"});
}

}  // namespace
