// The daemon's `programs` list as text: its lines and entries parsed, and the module added once.
#include "app/saver_programs.h"

#include <cstddef>

namespace {

constexpr std::string_view kBlanks = " \t";
// The settings dialog writes each command from this column, and the \n\ after four spaces from
// the next tab stop at or after kPaddedColumn.
constexpr std::size_t kCommandColumn = 32;
constexpr std::size_t kPaddedColumn = 72;
constexpr std::size_t kTabWidth = 8;
constexpr char kHeader[] =
    "# XScreenSaver Preferences File\n"
    "# Written by flyover-saver --add: the daemon's own display modes, and flyover.\n\n";

std::string_view TrimLeft(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view Trim(std::string_view text) {
    text = TrimLeft(text);
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// The number of backslashes that `text` ends with.
std::size_t TrailingBackslashes(std::string_view text) {
    const std::size_t kept = text.find_last_not_of('\\');
    return kept == std::string_view::npos ? text.size() : text.size() - kept - 1;
}

// A line continues onto the next when it ends in a backslash that is not itself escaped.
bool Continues(std::string_view line) {
    return TrailingBackslashes(line) % 2 == 1;
}

// Whether `text` (trimmed) ends in the escaped newline that ends an entry.
bool EndsInEntryBreak(std::string_view text) {
    return text.ends_with('n') && TrailingBackslashes(text.substr(0, text.size() - 1)) % 2 == 1;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? "\n" : "") + lines[i];
    }
    return text;
}

// The physical lines of the last `programs` resource; `colon` is where its value starts on the
// first.
struct ListLines {
    bool found = false;
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t colon = 0;
};

// Whether `line` starts a `programs` resource, in either file's spelling (programs:,
// *programs:, XScreenSaver.programs:); sets `colon`.
bool StartsList(std::string_view line, std::size_t& colon) {
    const std::string_view text = TrimLeft(line);
    if (text.empty() || text[0] == '!' || text[0] == '#') {
        return false;
    }
    const std::size_t end = text.find(':');
    if (end == std::string_view::npos) {
        return false;
    }
    std::string_view name = Trim(text.substr(0, end));
    const std::size_t separator = name.find_last_of(".*");
    if (separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    colon = line.size() - text.size() + end;
    return name == "programs";
}

ListLines FindList(const std::vector<std::string>& lines) {
    ListLines list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t last = i;
        while (Continues(lines[last]) && last + 1 < lines.size()) {
            ++last;
        }
        std::size_t colon = 0;
        if (StartsList(lines[i], colon)) {
            list = {true, i, last, colon};
        }
        i = last;
    }
    return list;
}

// The value of the resource on `list`, each continuation (backslash, newline) removed.
std::string ListValue(const std::vector<std::string>& lines, const ListLines& list) {
    std::string value;
    for (std::size_t i = list.first; i <= list.last; ++i) {
        std::string_view line = lines[i];
        if (i == list.first) {
            line.remove_prefix(list.colon + 1);
        }
        if (Continues(line)) {
            line.remove_suffix(1);
        }
        value += line;
    }
    return value;
}

// An entry's parts: disabled (a leading -), its visual (GL:, default:, ...), and the rest, the
// optional quoted name and the command.
struct EntryParts {
    bool disabled = false;
    std::string_view visual;
    std::string_view rest;
};

EntryParts SplitEntry(std::string_view entry) {
    EntryParts parts;
    entry = TrimLeft(entry);
    if (entry.starts_with('-')) {
        parts.disabled = true;
        entry = TrimLeft(entry.substr(1));
    }
    const std::size_t stop = entry.find_first_of(" \t\":");
    if (stop != std::string_view::npos && entry[stop] == ':') {
        parts.visual = entry.substr(0, stop);
        entry = TrimLeft(entry.substr(stop + 1));
    }
    parts.rest = Trim(entry);
    return parts;
}

// Spaces `text` with tabs to the tab stop at or after `column`, at least one tab.
void PadTo(std::string& text, std::size_t from, std::size_t column) {
    do {
        text += '\t';
        from = (from / kTabWidth + 1) * kTabWidth;
    } while (from < column);
}

}  // namespace

std::vector<std::string> ProgramEntries(std::string_view settings) {
    const std::vector<std::string> lines = SplitLines(settings);
    const ListLines list = FindList(lines);
    std::vector<std::string> entries;
    if (!list.found) {
        return entries;
    }
    const std::string value = ListValue(lines, list);
    std::string entry;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        const bool atBreak = i + 1 < value.size() && value[i] == '\\' && value[i + 1] == 'n';
        if (i == value.size() || atBreak) {
            if (!Trim(entry).empty()) {
                entries.emplace_back(Trim(entry));
            }
            entry.clear();
            ++i;
        } else {
            // An escaped character (\\ included) is kept as written, both characters.
            if (value[i] == '\\' && i + 1 < value.size()) {
                entry += value[i++];
            }
            entry += value[i];
        }
    }
    return entries;
}

bool RunsProgram(std::string_view entry, std::string_view program) {
    std::string_view command = SplitEntry(entry).rest;
    if (command.starts_with('"')) {
        const std::size_t close = command.find('"', 1);
        command = close == std::string_view::npos ? std::string_view()
                                                  : TrimLeft(command.substr(close + 1));
    }
    command = command.substr(0, command.find_first_of(kBlanks));
    const std::size_t slash = command.rfind('/');
    if (slash != std::string_view::npos) {
        command.remove_prefix(slash + 1);
    }
    return command == program;
}

std::string ProgramLine(std::string_view entry) {
    const EntryParts parts = SplitEntry(entry);
    std::string line = parts.disabled ? "-" : "";
    if (!parts.visual.empty()) {
        line += (parts.disabled ? " " : "  ") + std::string(parts.visual) + ": ";
    }
    PadTo(line, line.size(), kCommandColumn);
    line += parts.rest;
    PadTo(line, kCommandColumn + parts.rest.size(), kPaddedColumn);
    return line + "    \\n\\";
}

ProgramsChange AddProgram(std::string& settings, std::string_view defaults, std::string_view entry,
                          std::string_view program) {
    std::vector<std::string> lines = SplitLines(settings);
    const ListLines list = FindList(lines);
    if (!list.found) {
        const std::vector<std::string> entries = ProgramEntries(defaults);
        if (entries.empty()) {
            return ProgramsChange::kNoDefaults;
        }
        std::string block = "programs:\t\t\t\t\t\t\t\t      \\\n";
        for (const std::string& known : entries) {
            if (RunsProgram(known, program)) {
                return ProgramsChange::kPresent;
            }
            block += ProgramLine(known) + "\n";
        }
        block += ProgramLine(entry) + "\n\n";
        if (settings.empty()) {
            settings = kHeader;
        } else {
            settings += settings.ends_with('\n') ? "\n" : "\n\n";
        }
        settings += block;
        return ProgramsChange::kAdded;
    }
    for (const std::string& known : ProgramEntries(settings)) {
        if (RunsProgram(known, program)) {
            return ProgramsChange::kPresent;
        }
    }
    // The new line goes after the list's last, ended by an empty line as the dialog writes it
    // (and with a newline when that is the file's end).
    std::size_t at = list.last;
    if (list.last > list.first && Trim(lines[list.last]).empty()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at--));
    } else {
        std::string& last = lines[list.last];
        if (Continues(last)) {
            last.pop_back();  // a continuation into the end of the file
        }
        const std::string_view tail =
            list.last == list.first ? std::string_view(last).substr(list.colon + 1) : last;
        const bool ended = Trim(tail).empty() || EndsInEntryBreak(Trim(tail));
        last += ended ? "\\" : " \\n\\";
    }
    const bool atEnd = at + 1 == lines.size();
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at + 1), {ProgramLine(entry), ""});
    if (atEnd) {
        lines.emplace_back();
    }
    settings = JoinLines(lines);
    return ProgramsChange::kAdded;
}
