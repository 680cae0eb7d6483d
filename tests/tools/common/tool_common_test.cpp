// The pieces the tools share: bounded numbers, the help text's option table and output files
// that appear only once complete.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "display/temporary_name.h"
#include "tests/support/scratch_dir.h"
#include "tools/common/options.h"
#include "tools/common/output_file.h"

namespace fs = std::filesystem;

namespace {

TEST(SetBoundedTest, TakesTheWholeRangeIntoTheFieldAndNothingElse) {
    struct Case {
        const char* text;
        std::int64_t low;
        std::int64_t high;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {"0", 0, 4294967295, nullptr},
        {"4294967295", 0, 4294967295, nullptr},
        {"-2147483648", INT32_MIN, INT32_MAX, nullptr},
        {"4294967296", 0, 4294967295, "--n: '4294967296' is out of range (0 to 4294967295)"},
        {"-1", 0, 7, "--n: '-1' is out of range (0 to 7)"},
        {"99999999999999999999", 0, 7, "--n: '99999999999999999999' is out of range (0 to 7)"},
        {"7x", 0, 7, "--n: '7x' is not a number"},
        {"", 0, 7, "--n: '' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t wide = 12345;
        std::string error;
        const bool set = SetBounded("--n", c.text, c.low, c.high, wide, error);
        EXPECT_EQ(set, c.error == nullptr);
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
        if (!set) {
            EXPECT_EQ(wide, 12345);  // a rejected value leaves the field alone
        }
    }
    std::uint32_t seed = 0;
    std::int32_t start = 0;
    std::string error;
    ASSERT_TRUE(SetBounded("--n", "4294967295", 0, UINT32_MAX, seed, error));
    ASSERT_TRUE(SetBounded("--n", "-2147483648", INT32_MIN, INT32_MAX, start, error));
    EXPECT_EQ(seed, UINT32_MAX);
    EXPECT_EQ(start, INT32_MIN);
}

struct Flags {};

bool Ignore(std::string_view, std::string_view, Flags&, std::string&) {
    return true;
}

// The table's rows share one column; a help wraps at word ends to lines of at most 79
// characters, and a word too long for a line stands alone on one.
TEST(FormatUsageTest, AlignsTheRowsAndWrapsEachHelp) {
    const std::string longWord(70, 'w');
    const std::string wordy =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    const OptionFlag<Flags> flags[] = {
        {"--a", "N", "short", Ignore},
        {"--longer", "FILE", wordy.c_str(), Ignore},
        {"--word", "W", longWord.c_str(), Ignore},
    };
    const std::string text = FormatUsage("HEAD\n", flags, "TAIL\n");
    // "--longer FILE" is the widest label: every help starts two columns after it.
    const std::string rows[] = {
        "HEAD",
        "  --a N          short",
        "  --longer FILE  one two three four five six seven eight nine ten eleven twelve",
        "                 thirteen fourteen",
        "  --word W       " + longWord,
        "  -h, --help     print a summary of the options and exit",
        "TAIL",
    };
    std::string joined;
    for (const std::string& row : rows) {
        joined += row + "\n";
    }
    EXPECT_EQ(text, joined);

    std::string alone;
    AppendOptionRow(alone, "--x", longWord + " " + longWord + " end", 6);
    EXPECT_EQ(alone, "  --x " + longWord + "\n      " + longWord + "\n      end\n");
    std::string past;
    AppendOptionRow(past, "--label-past-the-column", "help", 6);
    EXPECT_EQ(past, "  --label-past-the-column help\n");
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using OutputFileTest = InEmptyDirectory;

// Until committed, the new bytes live under another name; discarding them leaves the old file.
TEST_F(OutputFileTest, TheOldFileStaysUntilCommitAndAfterDiscard) {
    Write("out", "old");
    for (const bool commit : {false, true}) {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(OpenOutputFile("--out", "out", nullptr, file, error)) << error;
        ASSERT_TRUE(WriteOutputFile(file, "new", 3, error)) << error;
        ASSERT_TRUE(CloseOutputFile(file, error)) << error;
        EXPECT_EQ(Contents("out"), "old");
        EXPECT_EQ(Listing(".").size(), 2u);
        if (commit) {
            ASSERT_TRUE(CommitOutputFile(file, error)) << error;
        } else {
            DiscardOutputFile(file);
        }
        EXPECT_EQ(Contents("out"), commit ? "new" : "old");
        EXPECT_EQ(Listing("."), std::set<std::string>{"out"});
    }
}

#ifndef _WIN32
// Writes `text` to `path` through an output file, as a run does.
std::string WriteOutput(const std::string& path, const std::string& text) {
    OutputFile file;
    std::string error;
    if (OpenOutputFile("--out", path, nullptr, file, error) &&
        WriteOutputFile(file, text.data(), text.size(), error) && CommitOutputFile(file, error)) {
        return "";
    }
    DiscardOutputFile(file);
    return error;
}

// An output named by a link goes where the link leads, a dangling link included; the link stays.
// A link planted under a name a temporary file might take changes nothing.
TEST_F(OutputFileTest, LinksAreWrittenThroughAndPlantedLinksAreHarmless) {
    Write("target", "old");
    fs::create_directory("real");
    fs::create_symlink("target", "followed");
    fs::create_symlink("real/missing", "dangling");
    fs::create_symlink("elsewhere", "out.part");
    fs::create_symlink("elsewhere", "out.new");
    EXPECT_EQ(WriteOutput("followed", "one"), "");
    EXPECT_EQ(WriteOutput("dangling", "two"), "");
    EXPECT_EQ(WriteOutput("out", "three"), "");
    EXPECT_TRUE(fs::is_symlink("followed") && fs::is_symlink("dangling"));
    EXPECT_EQ(Contents("target"), "one");
    EXPECT_EQ(Contents("real/missing"), "two");
    EXPECT_FALSE(fs::is_symlink("out"));
    EXPECT_EQ(Contents("out"), "three");
    EXPECT_FALSE(fs::exists("elsewhere"));
    EXPECT_EQ(Listing("."), (std::set<std::string>{"dangling", "followed", "out", "out.new",
                                                   "out.part", "real", "target"}));
    EXPECT_EQ(Listing("real"), std::set<std::string>{"missing"});
}

// NOTE: the WebAssembly build's file system under node has no hard links, owners or processes.
#ifndef __EMSCRIPTEN__
// A replaced file keeps its mode and, for root, its owner and group; a file with other hard
// links is refused and left alone with its links.
TEST_F(OutputFileTest, KeepsModeAndOwnerAndRefusesHardLinks) {
    Write("private", "old");
    ASSERT_EQ(chmod("private", 0600), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown("private", 65534, 65534), 0);
    }
    EXPECT_EQ(WriteOutput("private", "new"), "");
    struct stat status {};
    ASSERT_EQ(stat("private", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
    }
    EXPECT_EQ(Contents("private"), "new");

    Write("linked", "old");
    fs::create_hard_link("linked", "other");
    EXPECT_EQ(WriteOutput("linked", "new"),
              "--out linked: has 2 hard links; replacing it would "
              "part them, so it is left alone");
    EXPECT_EQ(Contents("other"), "old");
    EXPECT_EQ(fs::hard_link_count("linked"), 2u);
    EXPECT_EQ(Listing("."), (std::set<std::string>{"linked", "other", "private"}));
}

#endif

// The longest name a directory takes still gets a temporary file (a short hidden one); a longer
// one fails at once with one line.
TEST_F(OutputFileTest, LongNamesGetAShortTemporaryNameOrOneLine) {
    const std::string longest(255, 'n');
    OutputFile file;
    std::string error;
    ASSERT_TRUE(OpenOutputFile("--out", longest, nullptr, file, error)) << error;
    const std::string temporary = fs::path(file.replacement.temporary).filename().string();
    EXPECT_EQ(temporary.rfind(".flyover-", 0), 0u) << temporary;
    ASSERT_TRUE(WriteOutputFile(file, "x", 1, error) && CommitOutputFile(file, error)) << error;
    EXPECT_EQ(Listing("."), std::set<std::string>{longest});

    const std::string tooLong = WriteOutput(longest + "n", "x");
    EXPECT_EQ(tooLong.rfind("--out " + longest + "n: cannot read its status (", 0), 0u) << tooLong;
    EXPECT_EQ(Listing("."), std::set<std::string>{longest});
}

#ifndef __EMSCRIPTEN__
// Temporary files of runs no longer alive are removed by the next run beside them; a live run's,
// and names that only look alike, are left.
TEST_F(OutputFileTest, StaleTemporaryFilesOfDeadRunsGo) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getppid());
    const std::string hex = "0123456789abcdef";
    const std::string kept[] = {"out.part", "out." + live + "-" + hex + ".part",
                                "other." + dead + "-" + hex + ".part",
                                "out." + dead + "-" + hex + ".partial"};
    for (const std::string& name : kept) {
        Write(name, "keep");
    }
    Write("out." + dead + "-" + hex + ".part", "stale");
    Write(".flyover-" + dead + "-" + hex + ".part", "stale");
    fs::create_directory("out." + dead + "-fedcba9876543210.part");
    Write("out." + dead + "-fedcba9876543210.part/frame-000001.png", "stale");
    EXPECT_EQ(WriteOutput("out", "new"), "");
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("out");
    EXPECT_EQ(Listing("."), expected);
}

// Two outputs are one when they name one file or reach one open file.
TEST_F(OutputFileTest, SameOutputByNameOrByOpenFile) {
    Write("a", "");
    Write("b", "");
    fs::create_hard_link("a", "hard");
    std::FILE* out = std::fopen("stdout", "wb");
    ASSERT_NE(out, nullptr);
    const std::string byFd = "/dev/fd/" + std::to_string(fileno(out));
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {"a", "./a", true}, {"a", "hard", true},     {"new", "./new", true},
        {"-", byFd, true},  {"-", "stdout", true},   {"a", "b", false},
        {"-", "a", false},  {"new", "other", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " " + c.second);
        EXPECT_EQ(SameOutput(c.first, c.second, out), c.same);
    }
    std::fclose(out);
}
#endif
#endif

TEST_F(OutputFileTest, ErrorsNameTheLabelAndPathOrThePathAlone) {
    fs::create_directory("sub");
    OutputFile file;
    std::string error;
    EXPECT_FALSE(OpenOutputFile("--out", "sub", nullptr, file, error));
    EXPECT_EQ(error, "--out sub: is a directory");
    EXPECT_FALSE(OpenOutputFile("", "sub", nullptr, file, error));
    EXPECT_EQ(error, "sub: is a directory");
    EXPECT_FALSE(OpenOutputFile("", "missing/out", nullptr, file, error));
    EXPECT_EQ(error.rfind("missing/out: cannot create (", 0), 0u) << error;
    EXPECT_TRUE(Listing(".") == std::set<std::string>{"sub"});
}

// Each run's temporary names are told from every other name, and the process id read back.
TEST(TemporaryNameTest, NamesAreKnownAgainAndNothingElseIs) {
    const std::string base = "out.raw";
    const std::string full = TemporaryNameFor(base, 4321, 0xabcdef0123456789u, 255);
    EXPECT_EQ(full, "out.raw.4321-abcdef0123456789.part");
    const std::string shortened = TemporaryNameFor(std::string(240, 'n'), 7, 1, 255);
    EXPECT_EQ(shortened, ".flyover-7-0000000000000001.part");
    long pid = 0;
    EXPECT_TRUE(IsTemporaryNameFor(base, full, pid));
    EXPECT_EQ(pid, 4321);
    EXPECT_TRUE(IsTemporaryNameFor(base, shortened, pid));
    EXPECT_EQ(pid, 7);
    for (const char* other :
         {"out.raw", "out.raw.part", "out.raw.4321-abcdef012345678.part",
          "out.raw.4321-abcdef0123456789.part2", "out.raw.-abcdef0123456789.part",
          "out.raw.43x1-abcdef0123456789.part", "out.raw.4321-ABCDEF0123456789.part",
          "other.4321-abcdef0123456789.part", "out.raw4321-abcdef0123456789.part",
          ".flyover-abcdef0123456789.part"}) {
        EXPECT_FALSE(IsTemporaryNameFor(base, other, pid)) << other;
    }
}

}  // namespace
