// The shared command-line grammar: flags read from a table, their help, one-line errors.
#include "tools/common/options.h"

int ReportFailure(std::FILE* err, std::string_view tool, const std::string& error) {
    std::fprintf(err, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), error.c_str());
    return kExitFailure;
}

int EndBeforeRun(ParseOutcome outcome, std::string_view tool, const std::string& usage,
                 const std::string& error, std::FILE* out, std::FILE* err) {
    if (outcome == ParseOutcome::kError) {
        return ReportFailure(err, tool, error + " (try --help)");
    }
    std::fputs(usage.c_str(), out);
    return std::fflush(out) == 0 ? 0 : kExitFailure;
}

namespace {

// The long name of the help in `style`; -h is the short one in both.
std::string_view LongHelpName(OptionStyle style) {
    return style == OptionStyle::kSingleDash ? "-help" : "--help";
}

}  // namespace

std::string_view HelpFlags(OptionStyle style) {
    return style == OptionStyle::kSingleDash ? "-h, -help" : "-h, --help";
}

bool HelpRequested(int argc, const char* const* argv, OptionStyle style) {
    for (int i = 1; i < argc; ++i) {
        // The whole argument in the double-dash style, where "--help=x" asks for no help.
        std::string_view name = argv[i];
        if (style == OptionStyle::kSingleDash) {
            std::string_view spelled;
            ReadFlag(argv[i], style, spelled, name);
        }
        if (name == "-h" || name == LongHelpName(style)) {
            return true;
        }
    }
    return false;
}

bool IsFlag(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-';
}

void ReadFlag(std::string_view argument, OptionStyle style, std::string_view& spelled,
              std::string_view& name) {
    if (style == OptionStyle::kDoubleDash) {
        spelled = argument.substr(0, argument.find('='));
        name = spelled;
        return;
    }
    spelled = argument;
    name = argument.size() > 2 && argument.starts_with("--") ? argument.substr(1) : argument;
}

bool TakeValue(int argc, const char* const* argv, int& i, OptionStyle style, bool takesValue,
               std::string_view name, std::string_view& value, std::string& error) {
    const std::string_view argument = argv[i];
    const std::size_t equals =
        style == OptionStyle::kDoubleDash ? argument.find('=') : std::string_view::npos;
    if (!takesValue) {
        if (equals != std::string_view::npos) {
            error = std::string(name) + ": takes no value";
            return false;
        }
        value = {};
        return true;
    }
    if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
        return true;
    }
    // In the double-dash style a following flag is not a value: "--raw --frames 3" lacks the file
    // name. A negative number is a value. In the single-dash style the next argument is the value,
    // whatever it is, as the X modules read theirs.
    if (i + 1 < argc &&
        (style == OptionStyle::kSingleDash || !std::string_view(argv[i + 1]).starts_with("--"))) {
        value = argv[++i];
        return true;
    }
    error = std::string(name) + ": missing value";
    return false;
}

std::string UnknownFlagError(std::string_view name) {
    return "unknown option '" + std::string(name) + "'";
}

std::string RepeatedFlagError(std::string_view name) {
    return std::string(name) + ": given more than once";
}

std::string UnexpectedArgumentError(std::string_view argument) {
    return "unexpected argument '" + std::string(argument) + "'";
}

std::string NotANumberError(std::string_view flag, std::string_view text) {
    return std::string(flag) + ": '" + std::string(text) + "' is not a number";
}

std::string OutOfRangeError(std::string_view flag, std::string_view text, std::string_view low,
                            std::string_view high) {
    return std::string(flag) + ": '" + std::string(text) + "' is out of range (" +
           std::string(low) + " to " + std::string(high) + ")";
}

bool ParsePath(std::string_view flag, std::string_view text, std::string& field,
               std::string& error) {
    if (text.empty()) {
        error = std::string(flag) + ": the path is empty";
        return false;
    }
    field = std::string(text);
    return true;
}

void AppendOptionRow(std::string& text, std::string_view label, std::string_view help,
                     std::size_t column) {
    constexpr std::size_t kLineEnd = 79;
    std::string line = "  " + std::string(label);
    std::size_t start = 0;
    while (start < help.size()) {
        // As many whole words as fit; a word longer than the line stands alone.
        std::size_t end = help.size();
        if (column + (end - start) > kLineEnd) {
            end = help.rfind(' ', start + (kLineEnd - column));
            if (end == std::string_view::npos || end <= start) {
                end = help.find(' ', start);
                end = end == std::string_view::npos ? help.size() : end;
            }
        }
        line.append(line.size() < column ? column - line.size() : 1, ' ');
        line.append(help.substr(start, end - start));
        text += line + "\n";
        line.clear();
        start = end + 1;
    }
}
