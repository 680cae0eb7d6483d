// The running program's folder: where its own file lies, ending in the separator, so that a file
// that comes with it is found by appending its name, whatever the working directory.
#include "display/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kOwnFile[] = "program_folder_test.exe";
constexpr char kSeparator = '\\';
#else
constexpr char kOwnFile[] = "program_folder_test";
constexpr char kSeparator = '/';
#endif

class ProgramFolderTest : public InEmptyDirectory {};

TEST_F(ProgramFolderTest, HoldsTheProgramsFileWhateverTheWorkingDirectory) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), kSeparator);
    EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder + kOwnFile)) << folder;
    // The working directory, an empty one elsewhere, plays no part.
    EXPECT_NE(fs::canonical(folder), fs::canonical(fs::current_path()));
}

}  // namespace
