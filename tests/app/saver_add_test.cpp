// flyover-saver -add against real files: created once, kept, failures, and readers and signals.
#include "app/saver_add.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "display/posix_replace_file.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDefaults[] = "*programs:\t\\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n\n";
constexpr char kUserList[] = "mode:\t\tone\nselected:\t0\nprograms:\tqix -root \\n\n";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in `dir`, sorted.
std::string Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    std::string listing;
    for (const std::string& name : names) {
        listing += name + " ";
    }
    return listing;
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

using SaverAddFiles = InEmptyDirectory;

TEST_F(SaverAddFiles, CreatesOnceThenLeavesAlone) {
    WriteAll("defaults", kDefaults);
    const fs::path settings = dir() / ".xscreensaver";
    std::string error;
    ASSERT_EQ(AddSaverToSettings(settings, "defaults", error), SaverAdd::kAdded) << error;
    const std::string created = ReadAll(settings);
    EXPECT_NE(created.find("maze --root"), std::string::npos);
    EXPECT_NE(created.find("\"flyover\" flyover-saver --root"), std::string::npos);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(ModeOf(settings), 0666 & ~mask);

    // A second time: the same file, not even rewritten.
    struct stat before {};
    struct stat after {};
    stat(settings.c_str(), &before);
    EXPECT_EQ(AddSaverToSettings(settings, "defaults", error), SaverAdd::kPresent);
    stat(settings.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadAll(settings), created);
    EXPECT_EQ(Listing(dir()), ".xscreensaver defaults ");
}

// A user's own list: kept, with its permissions; the daemon's list is not needed; a link to the
// file (settings kept with other dotfiles) stays a link to the changed file.
TEST_F(SaverAddFiles, KeepsTheUsersFileItsModeAndLink) {
    fs::create_directory("dotfiles");
    WriteAll("dotfiles/xscreensaver", kUserList);
    chmod("dotfiles/xscreensaver", 0600);
    fs::create_symlink("dotfiles/xscreensaver", ".xscreensaver");
    std::string error;
    ASSERT_EQ(AddSaverToSettings(dir() / ".xscreensaver", "missing-defaults", error),
              SaverAdd::kAdded)
        << error;
    EXPECT_TRUE(fs::is_symlink(".xscreensaver"));
    const std::string changed = ReadAll("dotfiles/xscreensaver");
    EXPECT_TRUE(changed.starts_with("mode:\t\tone\nselected:\t0\nprograms:\tqix -root \\n\\\n"))
        << changed;
    EXPECT_NE(changed.find("flyover-saver"), std::string::npos);
    EXPECT_EQ(ModeOf("dotfiles/xscreensaver"), 0600u);
    EXPECT_EQ(Listing("dotfiles"), "xscreensaver ");
}

// Each failure says why in one line and leaves no file, new or temporary.
TEST_F(SaverAddFiles, FailuresChangeNothing) {
    std::string error;
    EXPECT_EQ(AddSaverToSettings(dir() / ".xscreensaver", "missing-defaults", error),
              SaverAdd::kFailed);
    EXPECT_NE(error.find("missing-defaults"), std::string::npos) << error;
    WriteAll("defaults", kDefaults);
    fs::create_directory("settings-dir");
    error.clear();
    EXPECT_EQ(AddSaverToSettings(dir() / "settings-dir", "defaults", error), SaverAdd::kFailed);
    EXPECT_NE(error.find("settings-dir"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(Listing(dir()), "defaults settings-dir ");
    EXPECT_TRUE(fs::is_empty("settings-dir"));
}

// A directory the user cannot write to: the file cannot be replaced, so it stays as it was. Run
// by an unprivileged user, as root writes anywhere.
TEST_F(SaverAddFiles, ReadOnlyDirectory) {
    fs::create_directory("home");
    WriteAll("home/.xscreensaver", kUserList);
    WriteAll("defaults", kDefaults);
    chmod("home", 0555);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        std::string error;
        const SaverAdd outcome =
            AddSaverToSettings(dir() / "home/.xscreensaver", "defaults", error);
        const bool said = error.find("home/.xscreensaver") != std::string::npos &&
                          error.find('\n') == std::string::npos;
        _exit(outcome == SaverAdd::kFailed && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod("home", 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no unprivileged user; 1: not refused, or no reason";
    EXPECT_EQ(ReadAll("home/.xscreensaver"), kUserList);
    EXPECT_EQ(Listing("home"), ".xscreensaver ");
}

// Two large contents, told apart by their first byte, each of a single byte throughout.
std::string Contents(char fill) {
    return std::string(1 << 20, fill);
}

bool IsWhole(const std::string& text) {
    return text == Contents('a') || text == Contents('b');
}

// A reader never sees a file partly written, however the replacements fall.
TEST_F(SaverAddFiles, ReadersSeeTheOldFileOrTheNew) {
    const std::string a = Contents('a');
    const std::string b = Contents('b');
    WriteAll("settings", a);
    std::atomic<bool> done{false};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (!done) {
            partial += IsWhole(ReadAll("settings")) ? 0 : 1;
        }
    });
    std::string error;
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(ReplaceFileContents("settings", i % 2 == 0 ? b : a, error)) << error;
    }
    done = true;
    reader.join();
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(Listing(dir()), "settings ");
}

// SIGTERM at any moment of a replacement leaves the old file or the new, and no temporary file.
TEST_F(SaverAddFiles, TerminationLeavesNoTemporaryFile) {
    WriteAll("settings", Contents('a'));
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            for (int i = 0;; ++i) {
                ReplaceFileContents("settings", Contents(i % 2 == 0 ? 'b' : 'a'), error);
            }
        }
        usleep(static_cast<useconds_t>(2000 + 1500 * round));
        kill(child, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        EXPECT_EQ(Listing(dir()), "settings ") << "round " << round;
        EXPECT_TRUE(IsWhole(ReadAll("settings"))) << "round " << round;
    }
}

}  // namespace
