// The command-line grammar the tools share: --name VALUE or --name=VALUE, each flag once,
// -h or --help anywhere, and one-line errors.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

enum class ParseOutcome { kRun, kHelp, kError };

// The exit code of every failure, a wrong use or a failed run alike.
inline constexpr int kExitFailure = 2;

// Prints "TOOL: ERROR" as one line on `err`; returns kExitFailure.
int ReportFailure(std::FILE* err, std::string_view tool, const std::string& error);

// Ends a run whose command line asked for help (`usage` on `out`) or was wrong (`error` on `err`,
// pointing to --help); returns the exit code.
int EndBeforeRun(ParseOutcome outcome, std::string_view tool, const std::string& usage,
                 const std::string& error, std::FILE* out, std::FILE* err);

// One flag: its name ("--frames"), what its value stands for ("N"), what it does in the words that
// the help, the man page and the README all use, and what its value does to the options.
template <typename Options>
struct OptionFlag {
    const char* name;
    const char* value;
    const char* help;
    bool (*apply)(std::string_view flag, std::string_view value, Options& options,
                  std::string& error);
};

// What -h and --help do, in the same words as every other option.
inline constexpr std::string_view kHelpFlags = "-h, --help";
inline constexpr std::string_view kHelpHelp = "print a summary of the options and exit";

// Takes an argument that is not a flag (such as an output file name); null: none are allowed.
template <typename Options>
using PositionalFn = bool (*)(std::string_view argument, Options& options, std::string& error);

// Whether argv[1..argc) holds -h or --help.
bool HelpRequested(int argc, const char* const* argv);

// Whether `argument` is to be read as a flag: it starts with '-' and is not "-" alone.
bool IsFlag(std::string_view argument);

// The value of the flag at argv[i] (its name `name`): after '=', or the next argument, which
// `i` then moves past. False, with `error` set, when there is none.
bool TakeValue(int argc, const char* const* argv, int& i, std::string_view name,
               std::string_view& value, std::string& error);

// The errors every tool words alike.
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

// The help text: `head`, a table of `flags` and of -h/--help, then `tail`.
template <typename Options, std::size_t N>
std::string FormatUsage(std::string_view head, const OptionFlag<Options> (&flags)[N],
                        std::string_view tail) {
    std::string labels[N];
    std::size_t width = kHelpFlags.size();
    for (std::size_t i = 0; i < N; ++i) {
        labels[i] = std::string(flags[i].name) + " " + flags[i].value;
        width = labels[i].size() > width ? labels[i].size() : width;
    }
    const std::size_t column = 2 + width + 2;
    std::string text(head);
    for (std::size_t i = 0; i < N; ++i) {
        AppendOptionRow(text, labels[i], flags[i].help, column);
    }
    AppendOptionRow(text, kHelpFlags, kHelpHelp, column);
    text += tail;
    return text;
}

// Parses argv[1..argc) into `options` by `flags`, passing other arguments to `positional`.
// On kRun every flag has been applied; on kHelp and kError `options` is left as it was, and on
// kError `error` is one line naming the problem.
template <typename Options, std::size_t N>
ParseOutcome ParseOptions(int argc, const char* const* argv, const OptionFlag<Options> (&flags)[N],
                          std::type_identity_t<PositionalFn<Options>> positional, Options& options,
                          std::string& error) {
    if (HelpRequested(argc, argv)) {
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
        const std::string_view name = argument.substr(0, argument.find('='));
        std::size_t index = 0;
        while (index < N && name != flags[index].name) {
            ++index;
        }
        if (index == N) {
            error = UnknownFlagError(name);
            return ParseOutcome::kError;
        }
        if (given[index]) {
            error = RepeatedFlagError(name);
            return ParseOutcome::kError;
        }
        given[index] = true;
        std::string_view value;
        if (!TakeValue(argc, argv, i, name, value, error) ||
            !flags[index].apply(name, value, parsed, error)) {
            return ParseOutcome::kError;
        }
    }
    options = parsed;
    return ParseOutcome::kRun;
}
