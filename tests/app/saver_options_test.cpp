// The screensaver's command line: window ids, whole command lines, errors and repeats, the
// terrain and the palette, and the daemon's settings file's choices of them.
#include "app/saver_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <vector>

#include "tests/support/command_line.h"

namespace {

// Checks the saver's command line from the parsing of a single window id up to whole argument
// lists, their error texts and the terrain and palette they choose. Most tests run a table of
// cases through ParseSaverOptions, with a new SaverOptions for each case, and compare the outcome
// first and the filled-in fields after it. The names of terrains and palettes come from the
// program's own tables, which the last test also holds against the daemon's settings file.
struct IdCase {
    const char* text;
    bool valid;
    std::uint32_t id;
};

TEST(SaverOptions, WindowIds) {
    // The limits are tried in both bases: 4294967295 and 0xFFFFFFFF are the largest id, one more
    // is refused in either form, and so is 0. Blanks and signs are refused too, so the whole text
    // has to be the number.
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
        // No valid row has the id 99, so finding it afterwards shows that a refused text left the
        // caller's value alone.
        std::uint32_t id = 99;
        EXPECT_EQ(ParseWindowId(c.text, id), c.valid);
        EXPECT_EQ(id, c.valid ? c.id : 99u);
    }
}

// One command line, the value of XSCREENSAVER_WINDOW (null when unset), and the outcome and
// options expected from them.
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
    // The rows fix which window wins, whatever the order of the options: -window-id, then the
    // variable, then -root, then a window of the saver's own. An empty variable counts as unset,
    // and 4194305 is 0x400001 in decimal. Help wins over errors and over -add, and -add ignores
    // even a junk variable. Rows that end in an error or in help expect the default options, even
    // where a good option such as -fit came first.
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
        // A null variable is replaced by a word, as adding a null pointer to a string is
        // undefined.
        SCOPED_TRACE(line.text + "XSCREENSAVER_WINDOW=" + (c.variable ? c.variable : "(unset)"));
        SaverOptions options;
        std::string error;
        // A wrong outcome ends the test here, since the fields checked below would then be
        // compared with values meant for another outcome.
        ASSERT_EQ(ParseSaverOptions(static_cast<int>(line.argv.size()), line.argv.data(),
                                    c.variable, options, error),
                  c.outcome);
        // An error has to be one line with no newline of its own.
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

// A command line that must be refused, with the variable's value and the error's text.
struct ErrorCase {
    std::vector<const char*> args;
    const char* variable;
    const char* error;
};

// Each error names the option as the module's table lists it, or the argument as written when
// no option is named so.
TEST(SaverOptions, ErrorsNameTheOptionOrTheVariable) {
    // An option written with two dashes is still named with one, as in the -window-id row, while
    // an unknown one is quoted with the dashes it came with. A second -add counts as another
    // option, so repeating it is an error.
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
    // The array holds 9 entries with no null after them, so the count passed below must change
    // with it.
    const char* const argv[] = {"flyover-saver", "-detail", "a.raw",      "--detail", "--fit",
                                "-window-id",    "7",       "-window-id", "0x9"};
    SaverOptions options;
    std::string error;
    ASSERT_EQ(ParseSaverOptions(9, argv, nullptr, options, error), SaverParse::kRun) << error;
    EXPECT_EQ(options.detailPath, "--fit");
    // The second --detail took "--fit" as its path, so it must not also have switched fitting on.
    EXPECT_FALSE(options.target.fit);
    EXPECT_EQ(options.target.windowId, 9u);
}

// A choice of terrain and palette and what it should lead to. A valid row whose `shown` is null
// must name a terrain, because the expected palette is then read from that terrain.
struct LookCase {
    std::vector<const char*> args;
    bool valid;
    const char* terrain;  // null: none
    const char* palette;  // null: none given
    const char* shown;    // the palette the frames are shown in; null: the terrain's own
};

TEST(SaverOptions, TerrainAndPalette) {
    // With neither option the frames are grey; a terrain brings its own palette, and -palette
    // overrides it. Names must match exactly, so a capital, a missing letter or a trailing blank
    // is refused. In the row with a good terrain and a bad palette, the terrain is expected to
    // stay unset too.
    const LookCase cases[] = {
        {{}, true, nullptr, nullptr, "grey"},
        {{"-terrain", "islands"}, true, "islands", nullptr, nullptr},
        {{"-terrain", "shipped"}, true, "shipped", nullptr, nullptr},
        {{"-palette", "dusk"}, true, nullptr, "dusk", "dusk"},
        {{"-detail", "a.raw", "-palette", "ice"}, true, nullptr, "ice", "ice"},
        {{"-terrain", "islands", "-palette", "grey"}, true, "islands", "grey", "grey"},
        {{"--terrain", "glacier", "--palette", "ochre"}, true, "glacier", "ochre", "ochre"},
        {{"-terrain", "mesas", "-terrain", "dunes"}, true, "dunes", nullptr, nullptr},
        {{"-detail", "a.raw", "-terrain", "canyons"}, true, "canyons", nullptr, nullptr},
        {{"-terrain", "Islands"}, false, nullptr, nullptr, nullptr},
        {{"-terrain", "island"}, false, nullptr, nullptr, nullptr},
        {{"-terrain", ""}, false, nullptr, nullptr, nullptr},
        {{"-terrain"}, false, nullptr, nullptr, nullptr},
        {{"-palette", "grey "}, false, nullptr, nullptr, nullptr},
        {{"-palette", "islands"}, false, nullptr, nullptr, nullptr},
        {{"-palette"}, false, nullptr, nullptr, nullptr},
        {{"-terrain", "islands", "-palette", "none"}, false, nullptr, nullptr, nullptr},
    };
    for (const LookCase& c : cases) {
        const CommandLine line = MakeCommandLine("flyover-saver", c.args);
        SCOPED_TRACE(line.text);
        SaverOptions options;
        std::string error;
        ASSERT_EQ(ParseSaverOptions(static_cast<int>(line.argv.size()), line.argv.data(), nullptr,
                                    options, error),
                  c.valid ? SaverParse::kRun : SaverParse::kError);
        const SaverLook& look = options.look;
        // Pointers are compared, not names: the look must point at the very entry that the lookup
        // finds.
        EXPECT_EQ(look.terrain, c.terrain != nullptr ? FindBuiltinTerrain(c.terrain) : nullptr);
        EXPECT_EQ(look.palette, c.palette != nullptr ? FindPalette(c.palette) : nullptr);
        if (c.valid) {
            EXPECT_STREQ(ShownPalette(look).name,
                         c.shown != nullptr ? c.shown : look.terrain->palette);
        }
    }
}

// Every built-in terrain's own palette is a palette, so -terrain alone never falls back to grey
// unless the terrain asks for it.
TEST(SaverOptions, EachTerrainIsShownInItsOwnPalette) {
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        SCOPED_TRACE(terrain.name);
        // Comparing addresses shows that the palette is the table's own entry. The address of a
        // reference is never null, so a terrain whose palette name found nothing would fail here.
        EXPECT_EQ(&ShownPalette({&terrain, nullptr}), FindPalette(terrain.palette));
    }
}

// An unknown name is refused in one line that lists the names there are, in table order.
TEST(SaverOptions, AnUnknownNameListsTheNames) {
    // Taking the lists from the program lets the two cases below hold when a terrain or palette is
    // added; only the literal list at the end of the test needs changing with the palette table.
    const std::string terrains = TerrainNames();
    const std::string palettes = PaletteNames();
    // These texts are only the start of each error; the list of names is added when they are
    // compared.
    const ErrorCase cases[] = {
        {{"-terrain", "hills"}, nullptr, "-terrain: 'hills' is not a built-in terrain: "},
        {{"--palette", "red"}, nullptr, "-palette: 'red' is not a palette: "},
    };
    for (const ErrorCase& c : cases) {
        const CommandLine line = MakeCommandLine("flyover-saver", c.args);
        SaverOptions options;
        std::string error;
        EXPECT_EQ(ParseSaverOptions(static_cast<int>(line.argv.size()), line.argv.data(), nullptr,
                                    options, error),
                  SaverParse::kError);
        // The second character of the first argument picks the list: 't' in "-terrain" means
        // terrains, and the second dash of "--palette" means palettes. A row written "--terrain"
        // would get the wrong list.
        EXPECT_EQ(error, c.error + (c.args[0][1] == 't' ? terrains : palettes));
    }
    // The list's form, on the table as it stands.
    EXPECT_EQ(palettes, "grey, earth, dusk, ice, desert or ochre");
}

// The daemon's settings file offers each terrain and each palette, by the names the tables give,
// and nothing else.
TEST(SaverOptions, TheSettingsFileOffersEveryTerrainAndPalette) {
    std::ifstream file(FLYOVER_SAVER_SETTINGS);
    ASSERT_TRUE(file) << FLYOVER_SAVER_SETTINGS;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::set<std::string> offered[2];
    // Group 1 is the option and group 2 the name, up to the closing quote. The raw string needs
    // its `re` delimiter because the pattern itself contains a parenthesis followed by a quote,
    // which would end a plain one.
    const std::regex choice(R"re(arg-set="-(terrain|palette) ([^"]*)")re");
    // The iterator keeps referring to both the text and the pattern, so the two must be named
    // objects that outlive the loop.
    for (auto m = std::sregex_iterator(text.begin(), text.end(), choice);
         m != std::sregex_iterator(); ++m) {
        // Index 0 collects terrains and index 1 palettes, here and in `names` below. As sets, they
        // ignore order and repeats.
        offered[(*m)[1] == "palette" ? 1 : 0].insert((*m)[2]);
    }
    std::set<std::string> names[2];
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        names[0].insert(terrain.name);
    }
    for (const Palette& palette : Palettes()) {
        names[1].insert(palette.name);
    }
    // Equality works both ways: a table entry that the file lacks fails, and so does a name in the
    // file that no table has.
    EXPECT_EQ(offered[0], names[0]);
    EXPECT_EQ(offered[1], names[1]);
}

}  // namespace
