// The daemon's `programs` list: lines, entries, the module added once, the defaults' list.
#include "app/saver_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a program entry gets into the daemon's list: laying it out as a line, splitting a
// list into entries, telling which program an entry runs, and adding the entry once. The insertion
// tests compare whole settings texts and then read the result back through the same parser that
// the earlier tests check. Entry and program name are passed separately because an entry counts as
// present by the program it runs, whatever its title or options. All of it works on strings in
// memory.
constexpr char kEntry[] = "\"flyover\" flyover-saver --root";
constexpr char kProgram[] = "flyover-saver";
// The entry as the list's line, and the start of the lists made from a system list.
constexpr char kLine[] = "\t\t\t\t\"flyover\" flyover-saver --root\t\t    \\n\\";
// With tab stops every 8 columns, the 9 characters and 8 tabs reach column 72, and 6 blanks put
// the backslash at 78. An entry line pads to 72 too, and its 4 blanks and the two characters of \n
// bring its backslash to 78 as well.
constexpr char kListStart[] = "programs:\t\t\t\t\t\t\t\t      \\\n";
// Two entries of the daemon's system list, in its own layout.
constexpr char kDefaults[] =
    "! The daemon's defaults.\n"
    "*ignoreUninstalledPrograms: False\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\n"
    "*hacks.maze.name: Maze\n";

// Lines as the settings dialog writes them (taken from a file it wrote for a new user).
TEST(SaverPrograms, LinesAsTheDialogWritesThem) {
    // The command starts at column 32, after any "-" or "GL:" prefix, and tabs then fill up to
    // column 72. "maze --root" ends at 43 and needs four tabs, while "rorschach --root" ends at 48
    // and needs three. The long command ends at 79, past the column, and still gets one tab to
    // keep it apart from the \n.
    const char* const cases[][2] = {
        {"maze --root", "\t\t\t\tmaze --root\t\t\t\t    \\n\\"},
        {"- GL: \t\t\t\tsuperquadrics --root", "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\"},
        {"-\t\t\t\tnoseguy --root", "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\"},
        {"rorschach --root", "\t\t\t\trorschach --root\t\t\t    \\n\\"},
        {"GL: glplanet --root", "  GL: \t\t\t\tglplanet --root\t\t\t\t    \\n\\"},
        {"a-command-longer-than-the-padding-column --root",
         "\t\t\t\ta-command-longer-than-the-padding-column --root\t    \\n\\"},
    };
    for (const auto& [entry, line] : cases) {
        EXPECT_EQ(ProgramLine(entry), line) << entry;
    }
}

TEST(SaverPrograms, EntriesAndTheProgramTheyRun) {
    const std::vector<std::string> expected = {"maze --root", "- GL: \t\t\t\tsuperquadrics --root"};
    // The leading "*" of the resource name is accepted, and the blank line ends the list, so the
    // hacks line is no entry. Outer blanks go, but the "- GL:" prefix and its inner tabs stay.
    EXPECT_EQ(ProgramEntries(kDefaults), expected);
    // Entries are split at the two characters \n, not at real line ends. In b\\n the backslash is
    // itself escaped, so the n after it is plain text and "b\\n c" stays one entry, both
    // backslashes kept.
    EXPECT_EQ(ProgramEntries("programs: a \\n b\\\\n c \\n\\\n  d\n"),
              (std::vector<std::string>{"a", "b\\\\n c", "d"}));
    EXPECT_TRUE(ProgramEntries("*ignoreUninstalledPrograms: False\n").empty());
    EXPECT_TRUE(ProgramEntries("! programs: maze\n# programs: maze\n").empty());

    // The program is the first word after the optional "-", the visual name and the quoted title,
    // compared without its directory. It must match whole, so flyover-saverx fails, and a title or
    // a later argument with the same name does not count. An unclosed title leaves no program to
    // find.
    const std::pair<const char*, bool> runs[] = {
        {"flyover-saver -root", true},
        {"flyover-saver", true},
        {"-\tflyover-saver -root", true},
        {"- GL: \"flyover\" flyover-saver --root", true},
        {"default: /usr/libexec/xscreensaver/flyover-saver -root -fit", true},
        {"\"Fly over the hills\"  flyover-saver", true},
        {"flyover-saverx -root", false},
        {"flyover -root", false},
        {"\"flyover-saver\" maze -root", false},
        {"maze -program flyover-saver", false},
        {"\"unclosed flyover-saver", false},
    };
    for (const auto& [entry, found] : runs) {
        EXPECT_EQ(RunsProgram(entry, kProgram), found) << entry;
    }
}

struct AddCase {
    const char* name;
    const char* settings;
    const char* expected;  // null: unchanged, as the entry is there already
};

// Each settings file gains the entry at the end of its list and changes nowhere else.
TEST(SaverPrograms, AddsTheEntryOnce) {
    const std::string line = kLine;
    // The list made from the system's one drops the "*" and keeps the disabled mark on
    // superquadrics. The new line ends in a continuation backslash, so the empty line after it is
    // what ends the list; without it the next setting would be read as part of the list.
    const std::string fromDefaults = std::string(kListStart) +
                                     "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                     "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n" +
                                     line + "\n\n";
    const std::string dialogList = std::string(kListStart) +
                                   "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                   "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n";
    // Name, settings before, settings after; an empty third string means unchanged. What is
    // inserted depends on how the list ends: "maze -root" lacks its separator and gains " \n\",
    // but the empty list gains only "\", as a separator there would make an empty entry. A line
    // ending in two backslashes is not continued, since they are one escaped backslash, so it
    // gains the full separator too.
    const std::string cases[][3] = {
        {"no settings", "",
         "# XScreenSaver Preferences File\n"
         "# Written by flyover-saver --add: the daemon's own display modes, and flyover.\n\n" +
             fromDefaults},
        {"settings without a list", "mode:\t\tone\nselected:\t3",
         "mode:\t\tone\nselected:\t3\n\n" + fromDefaults},
        {"the dialog's list", "timeout:\t0:10:00\n" + dialogList + "\n\npointerHysteresis:  10\n",
         "timeout:\t0:10:00\n" + dialogList + line + "\n\n\npointerHysteresis:  10\n"},
        {"the dialog's list at the end", dialogList + "\n", dialogList + line + "\n\n"},
        {"one line, no newline at the end", "programs: maze -root \\n",
         "programs: maze -root \\n\\\n" + line + "\n\n"},
        {"one entry without its \\n", "programs: maze -root\nmode: one\n",
         "programs: maze -root \\n\\\n" + line + "\n\nmode: one\n"},
        {"a continuation into the end of the file", "programs: \\\n  maze \\n\\",
         "programs: \\\n  maze \\n\\\n" + line + "\n\n"},
        {"an escaped backslash ends the line", "programs: maze \\\\\nmode: one\n",
         "programs: maze \\\\ \\n\\\n" + line + "\n\nmode: one\n"},
        {"an empty list", "programs:\n", "programs:\\\n" + line + "\n\n"},
        {"the last of two lists", "programs: maze\nprograms: qix \\n\n",
         "programs: maze\nprograms: qix \\n\\\n" + line + "\n\n"},
        {"enabled already", dialogList + "\t\t\t\tflyover-saver -root \\n\\\n\n", ""},
        {"disabled already", "programs: maze \\n\\\n- \"flyover\" flyover-saver --root \\n\n", ""},
        {"a full path already", "programs: /opt/bin/flyover-saver -root -fit\n", ""},
    };
    for (const auto& [name, before, after] : cases) {
        SCOPED_TRACE(name);
        // AddProgram edits its argument in place, so each case works on a copy and keeps the
        // original for comparison.
        std::string settings = before;
        const ProgramsChange change = AddProgram(settings, kDefaults, kEntry, kProgram);
        if (after.empty()) {
            EXPECT_EQ(change, ProgramsChange::kPresent);
            EXPECT_EQ(settings, before);
            continue;
        }
        EXPECT_EQ(change, ProgramsChange::kAdded);
        EXPECT_EQ(settings, after);
        // Read back: every entry there was, then the new one; and a second time changes nothing.
        const bool hadList = before.find("programs:") != std::string::npos;
        // Without a list of their own, the settings take over the system's entries, so those are
        // the ones expected. With two lists, this holds only if the parser reads the list that was
        // extended.
        std::vector<std::string> entries = ProgramEntries(hadList ? before : kDefaults);
        entries.emplace_back(kEntry);
        EXPECT_EQ(ProgramEntries(settings), entries);
        const std::string added = settings;
        EXPECT_EQ(AddProgram(settings, kDefaults, kEntry, kProgram), ProgramsChange::kPresent);
        EXPECT_EQ(settings, added);
    }
}

TEST(SaverPrograms, NeedsTheDaemonsListOnlyWithoutOne) {
    // No text, a list without entries and a text without a list all give nothing to start from.
    // The settings must then stay untouched, while a user's own list makes the same defaults
    // irrelevant.
    for (const char* defaults : {"", "*programs:\n", "*ignoreUninstalledPrograms: False\n"}) {
        std::string settings = "mode: one\n";
        EXPECT_EQ(AddProgram(settings, defaults, kEntry, kProgram), ProgramsChange::kNoDefaults);
        EXPECT_EQ(settings, "mode: one\n");
        settings = "programs: maze\n";
        EXPECT_EQ(AddProgram(settings, defaults, kEntry, kProgram), ProgramsChange::kAdded);
    }
    // A system list that has the module already leaves the user's settings as they are.
    std::string settings;
    EXPECT_EQ(AddProgram(settings, "*programs: flyover-saver -root \\n\n", kEntry, kProgram),
              ProgramsChange::kPresent);
    EXPECT_EQ(settings, "");
}

}  // namespace
