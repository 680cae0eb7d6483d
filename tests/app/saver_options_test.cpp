// The screensaver's command line: window ids, whole command lines, errors and repeats.
#include "app/saver_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/command_line.h"

namespace {

struct IdCase {
    const char* text;
    bool valid;
    std::uint32_t id;
};

TEST(SaverOptions, WindowIds) {
    const IdCase cases[] = {
        {"12", true, 12},
        {"0x1a00003", true, 0x1a00003},
        {"0X1A", true, 0x1a},
        {"4294967295", true, 0xFFFFFFFFu},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"007", true, 7},  // decimal, not octal
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"0", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"12x", false, 0},
        {"0x12g", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"+12", false, 0},
        {"-12", false, 0},
        {"0x-1", false, 0},
        {"1e3", false, 0},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t id = 99;
        EXPECT_EQ(ParseWindowId(c.text, id), c.valid);
        EXPECT_EQ(id, c.valid ? c.id : 99u);
    }
}

struct ParseCase {
    std::vector<const char*> args;
    const char* variable;
    SaverParse outcome;
    SaverWindow window;
    std::uint32_t id;
    bool fit;
    const char* detail;
};

TEST(SaverOptions, CommandLines) {
    using enum SaverParse;
    using enum SaverWindow;
    const ParseCase cases[] = {
        {{}, nullptr, kRun, kOwn, 0, false, ""},
        {{}, "", kRun, kOwn, 0, false, ""},
        {{"-root"}, nullptr, kRun, kRoot, 0, false, ""},
        {{"--root", "--fit", "--window-id", "9"}, nullptr, kRun, kGiven, 9, true, ""},
        {{"--fit", "--window-id", "9"}, nullptr, kRun, kGiven, 9, true, ""},
        {{"---root"}, nullptr, kError, kOwn, 0, false, ""},
        {{"--"}, nullptr, kError, kOwn, 0, false, ""},
        {{"-root"}, "0x400001", kRun, kGiven, 0x400001, false, ""},
        {{}, "4194305", kRun, kGiven, 0x400001, false, ""},
        {{"-window-id", "0x20"}, "0x400001", kRun, kGiven, 0x20, false, ""},
        {{"-fit", "-detail", "hills.raw"}, nullptr, kRun, kOwn, 0, true, "hills.raw"},
        {{"-window-id", "0x20", "-root"}, "0x400001", kRun, kGiven, 0x20, false, ""},
        {{"-window-id"}, nullptr, kError, kOwn, 0, false, ""},
        {{"-window-id", "junk"}, nullptr, kError, kOwn, 0, false, ""},
        {{"-detail"}, nullptr, kError, kOwn, 0, false, ""},
        {{"-detail", ""}, nullptr, kError, kOwn, 0, false, ""},
        {{"-root"}, "0x40000z", kError, kOwn, 0, false, ""},
        {{"-fullscreen"}, nullptr, kError, kOwn, 0, false, ""},
        {{"root"}, nullptr, kError, kOwn, 0, false, ""},
        {{"-root", "-help"}, nullptr, kHelp, kOwn, 0, false, ""},
        {{"-junk", "--help"}, nullptr, kHelp, kOwn, 0, false, ""},
        {{"--add"}, nullptr, kAdd, kOwn, 0, false, ""},
        {{"-add"}, "junk", kAdd, kOwn, 0, false, ""},
        {{"-add", "-help"}, nullptr, kHelp, kOwn, 0, false, ""},
        {{"-add", "-root"}, nullptr, kError, kOwn, 0, false, ""},
        {{"-fit", "--add"}, nullptr, kError, kOwn, 0, false, ""},
    };
    for (const ParseCase& c : cases) {
        const CommandLine line = MakeCommandLine("flyover-saver", c.args);
        SCOPED_TRACE(line.text + "XSCREENSAVER_WINDOW=" + (c.variable ? c.variable : "(unset)"));
        SaverOptions options;
        std::string error;
        ASSERT_EQ(ParseSaverOptions(static_cast<int>(line.argv.size()), line.argv.data(),
                                    c.variable, options, error),
                  c.outcome);
        if (c.outcome == kError) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
        EXPECT_EQ(options.target.window, c.window);
        EXPECT_EQ(options.target.windowId, c.id);
        EXPECT_EQ(options.target.fit, c.fit);
        EXPECT_EQ(options.detailPath, c.detail);
    }
}

struct ErrorCase {
    std::vector<const char*> args;
    const char* variable;
    const char* error;
};

// Each error names the option as the module's table lists it, or the argument as written when
// no option is named so.
TEST(SaverOptions, ErrorsNameTheOptionOrTheVariable) {
    const ErrorCase cases[] = {
        {{"---root"}, nullptr, "unknown option '---root'"},
        {{"--window-id", "0x12zz"}, nullptr, "-window-id: not a window id: 0x12zz"},
        {{"-detail"}, nullptr, "-detail: missing value"},
        {{"-detail", ""}, nullptr, "-detail: the path is empty"},
        {{"-fit", "-add"}, nullptr, "-add takes no other option"},
        {{"-add", "-add"}, nullptr, "-add takes no other option"},
        {{"-root"}, "0x40000z", "XSCREENSAVER_WINDOW: not a window id: 0x40000z"},
    };
    for (const ErrorCase& c : cases) {
        std::vector<const char*> argv = {"flyover-saver"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SaverOptions options;
        std::string error;
        EXPECT_EQ(ParseSaverOptions(static_cast<int>(argv.size()), argv.data(), c.variable, options,
                                    error),
                  SaverParse::kError);
        EXPECT_EQ(error, c.error);
    }
}

// As the daemon's command templates pass them: a repeated option's last value counts, and a
// value is the next argument whatever it looks like.
TEST(SaverOptions, TheLastOfARepeatedOptionCounts) {
    const char* const argv[] = {"flyover-saver", "-detail", "a.raw",      "--detail", "--fit",
                                "-window-id",    "7",       "-window-id", "0x9"};
    SaverOptions options;
    std::string error;
    ASSERT_EQ(ParseSaverOptions(9, argv, nullptr, options, error), SaverParse::kRun) << error;
    EXPECT_EQ(options.detailPath, "--fit");
    EXPECT_FALSE(options.target.fit);
    EXPECT_EQ(options.target.windowId, 9u);
}

}  // namespace
