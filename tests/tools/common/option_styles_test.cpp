// The two spellings of one flag table: the tools' double-dash style and the X modules'
// single-dash style, with a flag that takes a value and one that takes none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_line.h"
#include "tools/common/options.h"

namespace {

struct Picked {
    std::string file;
    int quiet = 0;  // how many times the flag was applied
};

bool SetFile(std::string_view flag, std::string_view value, Picked& picked, std::string& error) {
    return ParsePath(flag, value, picked.file, error);
}

bool CountQuiet(std::string_view, std::string_view value, Picked& picked, std::string&) {
    EXPECT_TRUE(value.empty());
    ++picked.quiet;
    return true;
}

const OptionFlag<Picked> kDoubleDashFlags[] = {{"--file", "F", "the file", SetFile},
                                               {"--quiet", "", "say less", CountQuiet}};
const OptionFlag<Picked> kSingleDashFlags[] = {{"-file", "F", "the file", SetFile},
                                               {"-quiet", "", "say less", CountQuiet}};

struct Case {
    OptionStyle style;
    std::vector<const char*> args;
    ParseOutcome outcome;
    const char* file;
    int quiet;
    const char* error;
};

TEST(OptionStylesTest, EachStyleReadsItsOwnSpelling) {
    using enum ParseOutcome;
    using enum OptionStyle;
    const Case cases[] = {
        {kDoubleDash, {"--file=a", "--quiet"}, kRun, "a", 1, ""},
        {kDoubleDash, {"--file", "-1"}, kRun, "-1", 0, ""},
        {kDoubleDash, {"--quiet=1"}, kError, "", 0, "--quiet: takes no value"},
        {kDoubleDash, {"--quiet", "--quiet"}, kError, "", 0, "--quiet: given more than once"},
        {kDoubleDash, {"--file", "--quiet"}, kError, "", 0, "--file: missing value"},
        {kDoubleDash, {"-quiet"}, kError, "", 0, "unknown option '-quiet'"},
        {kDoubleDash, {"-help"}, kError, "", 0, "unknown option '-help'"},
        {kDoubleDash, {"--help=x"}, kError, "", 0, "unknown option '--help'"},
        {kDoubleDash, {"--bogus", "-h"}, kHelp, "", 0, ""},
        // The last of a repeated flag counts, and a value is whatever argument follows.
        {kSingleDash, {"-file", "a", "--file", "b", "-quiet", "--quiet"}, kRun, "b", 2, ""},
        {kSingleDash, {"-file", "--quiet"}, kRun, "--quiet", 0, ""},
        {kSingleDash, {"-file=a"}, kError, "", 0, "unknown option '-file=a'"},
        {kSingleDash, {"---quiet"}, kError, "", 0, "unknown option '---quiet'"},
        {kSingleDash, {"--"}, kError, "", 0, "unknown option '--'"},
        {kSingleDash, {"--file"}, kError, "", 0, "-file: missing value"},
        {kSingleDash, {"-file", ""}, kError, "", 0, "-file: the path is empty"},
        {kSingleDash, {"--bogus", "--h"}, kHelp, "", 0, ""},
        {kSingleDash, {"-help"}, kHelp, "", 0, ""},
        {kSingleDash, {"--help"}, kHelp, "", 0, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = MakeCommandLine("program", c.args);
        SCOPED_TRACE(line.text);
        Picked picked;
        std::string error;
        const int argc = static_cast<int>(line.argv.size());
        const char* const* argv = line.argv.data();
        const ParseOutcome outcome =
            c.style == kDoubleDash
                ? ParseOptions(argc, argv, kDoubleDashFlags, nullptr, picked, error, c.style)
                : ParseOptions(argc, argv, kSingleDashFlags, nullptr, picked, error, c.style);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(picked.file, c.file);  // left alone unless the whole line was read
        EXPECT_EQ(picked.quiet, c.quiet);
    }
}

// A flag without a value is listed by its name alone, and the help by the style's names.
TEST(OptionStylesTest, TheHelpListsEachStylesNames) {
    EXPECT_EQ(FormatUsage("", kSingleDashFlags, "", OptionStyle::kSingleDash),
              "  -file F    the file\n"
              "  -quiet     say less\n"
              "  -h, -help  print a summary of the options and exit\n");
    EXPECT_EQ(FormatUsage("", kDoubleDashFlags, ""),
              "  --file F    the file\n"
              "  --quiet     say less\n"
              "  -h, --help  print a summary of the options and exit\n");
}

}  // namespace
