// The command-line grammar the programs share: a table of flags, read in one of two styles, the
// help text made from the table, and one-line errors.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "tools/common/exit_code.h"

enum class ParseOutcome { kRun, kHelp, kError };

// How a command line spells its flags.
enum class OptionStyle {
    kDoubleDash,  // the tools': --name VALUE or --name=VALUE, each flag once; -h or --help
    kSingleDash,  // the X modules': -name VALUE, each also written --name, the last one counting;
                  // -h or -help, also with two dashes
};

// Prints "TOOL: ERROR" as one line on `err`; returns kExitFailure.
int ReportFailure(std::FILE* err, std::string_view tool, const std::string& error);

// Ends a run whose command line asked for help (`usage` on `out`) or was wrong (`error` on `err`,
// pointing to --help); returns the exit code.
int EndBeforeRun(ParseOutcome outcome, std::string_view tool, const std::string& usage,
                 const std::string& error, std::FILE* out, std::FILE* err);

// One flag: its name ("--frames"), what its value stands for ("N"; "" for a flag that takes none),
// what it does in the words that the help, the man page and the docs all use, and what its
// value does to the options.
template <typename Options>
struct OptionFlag {
    const char* name;
    const char* value;
    const char* help;
    bool (*apply)(std::string_view flag, std::string_view value, Options& options,
                  std::string& error);
};

// The names that ask for the help in `style`, as the help lists them: "-h, --help" or "-h, -help".
std::string_view HelpFlags(OptionStyle style);

// What the help flags do, in the same words as every other option.
inline constexpr std::string_view kHelpHelp = "print a summary of the options and exit";

// Takes an argument that is not a flag (such as an output file name); null: none are allowed.
template <typename Options>
using PositionalFn = bool (*)(std::string_view argument, Options& options, std::string& error);

// Whether argv[1..argc) holds one of the help flags of `style`.
bool HelpRequested(int argc, const char* const* argv, OptionStyle style);

// Whether `argument` is to be read as a flag: it starts with '-' and is not "-" alone.
bool IsFlag(std::string_view argument);

// The flag `argument` as written (`spelled`: all of it, or in the double-dash style what comes
// before any '=') and the name a flag table lists it under (`name`: in the single-dash style,
// "--name" is "-name").
void ReadFlag(std::string_view argument, OptionStyle style, std::string_view& spelled,
              std::string_view& name);

// The value of the flag at argv[i] (listed as `name`): in the double-dash style after '=' or the
// next argument unless that starts with "--", in the single-dash style the next argument; `i`
// moves past a value taken from the next argument. For a flag that takes no value (`takesValue`
// false) the value is empty. False, with `error` set, when a value is missing or is given after
// '=' to a flag that takes none.
bool TakeValue(int argc, const char* const* argv, int& i, OptionStyle style, bool takesValue,
               std::string_view name, std::string_view& value, std::string& error);

// The errors every program words alike.
std::string UnknownFlagError(std::string_view name);
std::string RepeatedFlagError(std::string_view name);
std::string UnexpectedArgumentError(std::string_view argument);
std::string NotANumberError(std::string_view flag, std::string_view text);
std::string OutOfRangeError(std::string_view flag, std::string_view text, std::string_view low,
                            std::string_view high);

// Reads all of `text` as a decimal integer within [low, high] into `value`; otherwise sets a
// one-line `error` and leaves `value` alone.
template <typename T>
bool ParseNumber(std::string_view flag, std::string_view text, T low, T high, T& value,
                 std::string& error) {
    static_assert(std::is_integral_v<T>);
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, parsed);
    // A negative count is out of range rather than malformed, even where the type is unsigned.
    const bool negative = std::is_unsigned_v<T> && text.size() > 1 && text[0] == '-' &&
                          text.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!negative && (code == std::errc::invalid_argument || stop != end)) {
        error = NotANumberError(flag, text);
        return false;
    }
    if (negative || code == std::errc::result_out_of_range || parsed < low || parsed > high) {
        error = OutOfRangeError(flag, text, std::to_string(low), std::to_string(high));
        return false;
    }
    value = parsed;
    return true;
}

// ParseNumber into a field of another integer type that holds every value of [low, high].
template <typename Field>
bool SetBounded(std::string_view flag, std::string_view text, std::int64_t low, std::int64_t high,
                Field& field, std::string& error) {
    std::int64_t value = 0;
    if (!ParseNumber(flag, text, low, high, value, error)) {
        return false;
    }
    field = static_cast<Field>(value);
    return true;
}

// Sets `field` to a path that must not be empty.
bool ParsePath(std::string_view flag, std::string_view text, std::string& field,
               std::string& error);

// Appends one row of a help text's option table: "  LABEL  HELP", the help starting at `column`
// (or a space after a longer label) and wrapped to lines of at most 79 characters.
void AppendOptionRow(std::string& text, std::string_view label, std::string_view help,
                     std::size_t column);

// The help text: `head`, a table of `flags` and of the help flags of `style`, then `tail`.
template <typename Options, std::size_t N>
std::string FormatUsage(std::string_view head, const OptionFlag<Options> (&flags)[N],
                        std::string_view tail, OptionStyle style = OptionStyle::kDoubleDash) {
    std::string labels[N];
    std::size_t width = HelpFlags(style).size();
    for (std::size_t i = 0; i < N; ++i) {
        labels[i] = flags[i].name;
        if (flags[i].value[0] != '\0') {
            labels[i] += std::string(" ") + flags[i].value;
        }
        width = labels[i].size() > width ? labels[i].size() : width;
    }
    const std::size_t column = 2 + width + 2;
    std::string text(head);
    for (std::size_t i = 0; i < N; ++i) {
        AppendOptionRow(text, labels[i], flags[i].help, column);
    }
    AppendOptionRow(text, HelpFlags(style), kHelpHelp, column);
    text += tail;
    return text;
}

// Parses argv[1..argc) into `options` by `flags` in `style`, passing other arguments to
// `positional`. On kRun every flag has been applied; on kHelp and kError `options` is left as it
// was, and on kError `error` is one line naming the problem.
template <typename Options, std::size_t N>
ParseOutcome ParseOptions(int argc, const char* const* argv, const OptionFlag<Options> (&flags)[N],
                          std::type_identity_t<PositionalFn<Options>> positional, Options& options,
                          std::string& error, OptionStyle style = OptionStyle::kDoubleDash) {
    if (HelpRequested(argc, argv, style)) {
        return ParseOutcome::kHelp;
    }
    Options parsed = options;
    bool given[N] = {};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!IsFlag(argument)) {
            if (positional == nullptr) {
                error = UnexpectedArgumentError(argument);
                return ParseOutcome::kError;
            }
            if (!positional(argument, parsed, error)) {
                return ParseOutcome::kError;
            }
            continue;
        }
        std::string_view spelled;
        std::string_view name;
        ReadFlag(argument, style, spelled, name);
        std::size_t index = 0;
        while (index < N && name != flags[index].name) {
            ++index;
        }
        if (index == N) {
            error = UnknownFlagError(spelled);
            return ParseOutcome::kError;
        }
        if (given[index] && style == OptionStyle::kDoubleDash) {
            error = RepeatedFlagError(name);
            return ParseOutcome::kError;
        }
        given[index] = true;
        std::string_view value;
        if (!TakeValue(argc, argv, i, style, flags[index].value[0] != '\0', name, value, error) ||
            !flags[index].apply(name, value, parsed, error)) {
            return ParseOutcome::kError;
        }
    }
    options = parsed;
    return ParseOutcome::kRun;
}
