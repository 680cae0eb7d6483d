// flyover-detail's flag table, its checks across flags and its help text.
#include "tools/detail/detail_options.h"

#include <cstdint>
#include <string_view>

#include "tools/common/options.h"

namespace {

// What the flags set, before the checks that look at several of them.
struct DetailCommand {
    // Starts as a copy of the caller's options, so flags not given keep their defaults, and it is
    // copied back only when parsing succeeds.
    DetailOptions options;
    // Kept apart from outputPath, so that an empty operand still counts as one given.
    bool haveOutput = false;
    bool noiseFlagGiven = false;  // --seed or --octaves, which shape noise only
    bool rangeFlagGiven = false;  // --low or --high, which a style's fixed recipe has no use for
};

constexpr std::string_view kListStyles = "list";

// ParseOptions and FormatUsage both take this table, so a row added here is parsed and appears in
// the help. Each row has the flag, its value's name, the help text and a setter that stores the
// value in the DetailCommand, or returns false with the error set. Setters run one flag at a time,
// so rules between flags wait for ParseDetailArgs.
const OptionFlag<DetailCommand> kFlags[] = {
    {"--seed", "N", "the noise seed, 0 to 4294967295 (default 4)",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         // Records that the flag was given, not that the value changed: --seed 4 equals the
         // default and is still refused beside --from.
         c.noiseFlagGiven = true;
         return SetBounded(f, v, 0, UINT32_MAX, c.options.noise.seed, e);
     }},
    {"--octaves", "N",
     "octaves of noise, 1 to 7 (default 5): the first makes hills about 64 cells across, each "
     "further one adds detail half the size",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         c.noiseFlagGiven = true;
         return SetBounded(f, v, 1, kMaxOctaves, c.options.noise.octaves, e);
     }},
    {"--from", "PICTURE",
     "follow a picture instead of noise: a PNG, JPEG, WebP or GIF, or 65,536 grey bytes, 256 "
     "rows of 256; brighter is higher; - is standard input",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         return ParsePath(f, v, c.options.picturePath, e);
     }},
    {"--low", "N",
     "the terrain height aimed at for the lowest noise or a black pixel, 0 to 255 (default 64)",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         c.rangeFlagGiven = true;
         // Only 0 to 255 is checked here, because --high may still follow. Comparing at once would
         // refuse "--high 50 --low 20" at its first flag, while low is still 64.
         return SetBounded(f, v, 0, 255, c.options.range.low, e);
     }},
    {"--high", "N",
     "the terrain height aimed at for the highest noise or a white pixel, --low to 255 "
     "(default 255)",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         c.rangeFlagGiven = true;
         return SetBounded(f, v, 0, 255, c.options.range.high, e);
     }},
    {"--style", "NAME",
     "write the detail image of the built-in terrain NAME, listed below (list: print them and "
     "exit); not with --from, --seed, --octaves, --low or --high",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         // Taken before the lookup, so "list" never reaches FindBuiltinTerrain. Parsing goes on
         // afterwards, and a later --style NAME does not clear listStyles: the listing still wins.
         if (v == kListStyles) {
             c.options.listStyles = true;
             return true;
         }
         // Null also means that no style was chosen, so an unknown name has to fail here;
         // otherwise the run would go on to make noise terrain.
         c.options.style = FindBuiltinTerrain(v);
         if (c.options.style == nullptr) {
             e = std::string(f) + ": '" + std::string(v) +
                 "' is not a built-in terrain (--style list lists them)";
             return false;
         }
         return true;
     }},
    {"--colour-map-out", "FILE",
     "with --from, also write the picture's colour map to FILE: 196,608 bytes, red, green and "
     "blue for each of 256x256 cells, row by row, each cell the picture's colour where that "
     "cell's height came from (for flyover-capture --colour-map); - is standard output",
     [](std::string_view f, std::string_view v, DetailCommand& c, std::string& e) {
         return ParsePath(f, v, c.options.colourMapPath, e);
     }},
};

// ParseOptions is given this for the operand. A second one is an error quoting both, rather than a
// silent replacement of the first.
bool SetOutput(std::string_view argument, DetailCommand& command, std::string& error) {
    if (command.haveOutput) {
        error = "more than one output file: '" + command.options.outputPath + "' and '" +
                std::string(argument) + "'";
        return false;
    }
    command.options.outputPath = argument;
    command.haveOutput = true;
    return true;
}

}  // namespace

// Parses into a private DetailCommand, then applies the rules that span several flags. The first
// broken rule sets the error, and the caller's options are assigned only on the two paths that
// return kRun.
ParseOutcome ParseDetailArgs(int argc, const char* const* argv, DetailOptions& options,
                             std::string& error) {
    DetailCommand command{options};
    const ParseOutcome outcome = ParseOptions(argc, argv, kFlags, SetOutput, command, error);
    if (outcome != ParseOutcome::kRun) {
        return outcome;
    }
    // Must come before the output check, since a listing needs no file. It also skips the rules
    // below, so "--style list --seed 9" just lists.
    if (command.options.listStyles) {
        options = command.options;
        return ParseOutcome::kRun;
    }
    if (!command.haveOutput) {
        error = "no output file given (use - for standard output)";
        return ParseOutcome::kError;
    }
    // --low and --high are left out of this rule because a picture is scaled to that range too.
    if (command.noiseFlagGiven && !command.options.picturePath.empty()) {
        error = "--seed and --octaves shape the noise and do not go with --from";
        return ParseOutcome::kError;
    }
    // --colour-map-out is not named here: beside a style it fails either way, by this rule when
    // --from is given and by the next one when it is not.
    if (command.options.style != nullptr && (command.noiseFlagGiven || command.rangeFlagGiven ||
                                             !command.options.picturePath.empty())) {
        error =
            "--style makes a fixed terrain and does not go with --from, --seed, --octaves, "
            "--low or --high";
        return ParseOutcome::kError;
    }
    if (!command.options.colourMapPath.empty() && command.options.picturePath.empty()) {
        error = "--colour-map-out writes a picture's colours and needs --from";
        return ParseOutcome::kError;
    }
    // Catches only the pair of "-" paths. Two spellings of one file are refused later, by
    // WriteDetailOutputs.
    if (command.options.colourMapPath == "-" && command.options.outputPath == "-") {
        error = "the detail image and --colour-map-out cannot both write to standard output";
        return ParseOutcome::kError;
    }
    // Equal values pass. The defaults take part as well: --high 50 alone fails, because low is
    // still 64.
    if (command.options.range.low > command.options.range.high) {
        error = "--low " + std::to_string(command.options.range.low) + " is above --high " +
                std::to_string(command.options.range.high);
        return ParseOutcome::kError;
    }
    options = command.options;
    return ParseOutcome::kRun;
}

std::string DetailUsage() {
    return FormatUsage(
        "Usage: flyover-detail [OPTION]... FILE\n"
        "Writes a 256x256 detail image (65,536 raw bytes) for flyover to FILE, or to\n"
        "standard output when FILE is -. The terrain follows smooth noise, or a picture,\n"
        "as closely as flyover's fixed deposit walk allows. The same options always give\n"
        "the same bytes.\n"
        "\n",
        kFlags,
        "\n"
        "Values follow their flag as the next argument or after '='. flyover reads its\n"
        "detail image from \"pic.raw\" in its working directory. Exit status: 0 on success,\n"
        "2 on any error (one line on standard error).\n\n" +
            StyleList());
}

std::string StyleList() {
    std::string text = "Built-in terrains (--style NAME):\n";
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        AppendOptionRow(text, terrain.name, terrain.what, 13);
    }
    return text;
}
