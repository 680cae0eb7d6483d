// The pieces the tools share: bounded numbers, the help text's option table and output files
// that appear only once complete.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tools/common/options.h"
#include "tools/common/output_file.h"

namespace fs = std::filesystem;

namespace {

// Both bounds are inclusive, and a failure has two distinct messages: one for text that is not a
// whole number, one for a number outside the range, which quotes the text and both bounds.
TEST(SetBoundedTest, TakesTheWholeRangeIntoTheFieldAndNothingElse) {
    struct Case {
        const char* text;
        std::int64_t low;
        std::int64_t high;
        const char* error;  // null: accepted
    };
    // The 20-digit text is too big even for a 64-bit integer, yet it must be reported as out of
    // range, not as malformed. "7x" starts with a value inside 0 to 7 but is refused whole.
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
        // No case's text means 12345, so finding it afterwards proves that a rejected value was
        // not stored.
        std::int64_t wide = 12345;
        std::string error;
        const bool set = SetBounded("--n", c.text, c.low, c.high, wide, error);
        EXPECT_EQ(set, c.error == nullptr);
        // An accepted value must also leave the error text empty.
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
        if (!set) {
            EXPECT_EQ(wide, 12345);  // a rejected value leaves the field alone
        }
    }
    // The same call must fill 32-bit fields, unsigned and signed, at the ends of their types
    // without losing a bit.
    std::uint32_t seed = 0;
    std::int32_t start = 0;
    std::string error;
    ASSERT_TRUE(SetBounded("--n", "4294967295", 0, UINT32_MAX, seed, error));
    ASSERT_TRUE(SetBounded("--n", "-2147483648", INT32_MIN, INT32_MAX, start, error));
    EXPECT_EQ(seed, UINT32_MAX);
    EXPECT_EQ(start, INT32_MIN);
}

// An empty target and a handler that accepts everything fill out the table rows, as this test
// looks only at the text.
struct Flags {};

bool Ignore(std::string_view, std::string_view, Flags&, std::string&) {
    return true;
}

// The table's rows share one column; a help wraps at word ends to lines of at most 79
// characters, and a word too long for a line stands alone on one.
TEST(FormatUsageTest, AlignsTheRowsAndWrapsEachHelp) {
    // With the help column at 17, these 70 characters reach column 87, past the limit of 79, but
    // must not be split.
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
    // The first word ends at 6 + 70 = 76. After the second, " end" would reach 80, one too many,
    // so it gets its own line.
    AppendOptionRow(alone, "--x", longWord + " " + longWord + " end", 6);
    EXPECT_EQ(alone, "  --x " + longWord + "\n      " + longWord + "\n      end\n");
    // A label that already runs past the help column is followed by a single space instead of
    // padding.
    std::string past;
    AppendOptionRow(past, "--label-past-the-column", "help", 6);
    EXPECT_EQ(past, "  --label-past-the-column help\n");
}

// Reads in binary so that line ends compare byte for byte; a file that cannot be opened reads as
// empty.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set, because directory iteration has no fixed order.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call looks at it.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using OutputFileTest = InEmptyDirectory;

// Until committed, the new bytes live under another name; discarding them leaves the old file.
TEST_F(OutputFileTest, TheOldFileStaysUntilCommitAndAfterDiscard) {
    Write("out", "old");
    // Discarding comes first because it leaves "old" in place, giving the commit pass the same
    // start.
    for (const bool commit : {false, true}) {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(OpenOutputFile("--out", "out", nullptr, file, error)) << error;
        ASSERT_TRUE(WriteOutputFile(file, "new", 3, error)) << error;
        ASSERT_TRUE(CloseOutputFile(file, error)) << error;
        EXPECT_EQ(Contents("out"), "old");
        // The second entry is the pending file; its name is left open.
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
// An output named by a link goes where the link leads; a replacement replaces the link itself.
TEST_F(OutputFileTest, AnOutputFollowsALinkAndAReplacementReplacesIt) {
    Write("target", "old");
    fs::create_symlink("target", "followed");
    fs::create_symlink("target", "replaced");
    OutputFile file;
    std::string error;
    ASSERT_TRUE(OpenOutputFile("--out", "followed", nullptr, file, error)) << error;
    // Commit is called here without a separate close, and only if the write succeeded.
    ASSERT_TRUE(WriteOutputFile(file, "one", 3, error) && CommitOutputFile(file, error)) << error;
    EXPECT_TRUE(fs::is_symlink("followed"));
    EXPECT_EQ(Contents("target"), "one");

    ASSERT_TRUE(OpenReplacement("--out", "replaced", file, error)) << error;
    ASSERT_TRUE(WriteOutputFile(file, "two", 3, error) && CommitOutputFile(file, error)) << error;
    EXPECT_FALSE(fs::is_symlink("replaced"));
    EXPECT_EQ(Contents("replaced"), "two");
    // "replaced" led to "target" too, so "one" surviving here shows that the second output did not
    // go through the link.
    EXPECT_EQ(Contents("target"), "one");
    EXPECT_EQ(Listing("."), (std::set<std::string>{"followed", "replaced", "target"}));
}
#endif

TEST_F(OutputFileTest, ErrorsNameTheLabelAndPathOrThePathAlone) {
    fs::create_directory("sub");
    OutputFile file;
    std::string error;
    EXPECT_FALSE(OpenOutputFile("--out", "sub", nullptr, file, error));
    EXPECT_EQ(error, "--out sub: is a directory");
    EXPECT_FALSE(OpenOutputFile("", "sub", nullptr, file, error));
    EXPECT_EQ(error, "sub: is a directory");
    EXPECT_FALSE(OpenReplacement("", "missing/out", file, error));
    // Only the start is compared, as the reason in the parentheses depends on the system.
    EXPECT_EQ(error.rfind("missing/out: cannot create (", 0), 0u) << error;
    // Failed opens leave nothing behind, and the absent parent directory is not created.
    EXPECT_TRUE(Listing(".") == std::set<std::string>{"sub"});
}

}  // namespace
