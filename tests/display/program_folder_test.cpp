// The running program's folder: where its own file lies, ending in the separator, so that a file
// that comes with it is found by appending its name, whatever the working directory.
#include "display/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ProgramFolderTest : public InEmptyDirectory {};

#ifdef __EMSCRIPTEN__
// A WebAssembly module has no program file of its own: the one node runs names node.
TEST_F(ProgramFolderTest, CannotBeToldInWebAssembly) {
    char buffer[4096];
    EXPECT_EQ(ProgramFolder(buffer, sizeof buffer), 0u);
}
#else
#ifdef _WIN32
constexpr char kOwnFile[] = "program_folder_test.exe";
constexpr char kSeparator = '\\';
#else
constexpr char kOwnFile[] = "program_folder_test";
constexpr char kSeparator = '/';
#endif

TEST_F(ProgramFolderTest, HoldsTheProgramsFileWhateverTheWorkingDirectory) {
    char buffer[4096];
    const std::size_t length = ProgramFolder(buffer, sizeof buffer);
    ASSERT_GT(length, 0u);
    const std::string folder(buffer);
    ASSERT_EQ(folder.size(), length);
    EXPECT_EQ(folder.back(), kSeparator);
    EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder + kOwnFile)) << folder;
    // The working directory, an empty one elsewhere, plays no part.
    EXPECT_NE(fs::canonical(folder), fs::canonical(fs::current_path()));
}

// Room for less than the whole path gives nothing rather than a folder cut short.
TEST_F(ProgramFolderTest, TooLittleRoomGivesNothing) {
    char buffer[4096];
    const std::size_t length = ProgramFolder(buffer, sizeof buffer);
    ASSERT_GT(length, 1u);
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, length / 2, length}) {
        EXPECT_EQ(ProgramFolder(buffer, room), 0u) << room;
    }
}
#endif

}  // namespace
