#include "tools/detail/detail_options.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

// Reads all of `text` as a decimal number in [minimum, maximum].
bool ParseNumber(std::string_view text, std::uint32_t minimum, std::uint32_t maximum,
                 std::uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc{} && ptr == end && value >= minimum && value <= maximum;
}

struct NumberFlag {
    const char* name;
    std::uint32_t minimum;
    std::uint32_t maximum;
    bool noiseOnly;  // meaningless for a picture
    void (*store)(DetailNoise& noise, std::uint32_t value);
};

constexpr NumberFlag kFlags[] = {
    {"--seed", 0, 4294967295u, true, [](DetailNoise& n, std::uint32_t v) { n.seed = v; }},
    {"--octaves", 1, kMaxOctaves, true,
     [](DetailNoise& n, std::uint32_t v) { n.octaves = static_cast<int>(v); }},
    {"--low", 0, 255, false, [](DetailNoise& n, std::uint32_t v) { n.low = static_cast<int>(v); }},
    {"--high", 0, 255, false,
     [](DetailNoise& n, std::uint32_t v) { n.high = static_cast<int>(v); }},
};

const NumberFlag* FindFlag(std::string_view name) {
    for (const NumberFlag& flag : kFlags) {
        if (name == flag.name) {
            return &flag;
        }
    }
    return nullptr;
}

}  // namespace

DetailParse ParseDetailArgs(int argc, const char* const* argv, DetailOptions& options,
                            std::string& error) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            return DetailParse::kHelp;
        }
    }
    bool haveOutput = false;
    bool noiseFlagGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            const std::string_view name = arg.substr(0, arg.find('='));
            const NumberFlag* flag = FindFlag(name);
            if (flag == nullptr && name != "--from") {
                error = "unknown option '" + std::string(arg) + "'";
                return DetailParse::kError;
            }
            std::string_view text;
            if (name.size() < arg.size()) {
                text = arg.substr(name.size() + 1);
            } else if (i + 1 < argc) {
                text = argv[++i];
            } else {
                error = std::string(name) + " needs a value";
                return DetailParse::kError;
            }
            if (flag == nullptr) {
                if (text.empty()) {
                    error = "--from needs a file name";
                    return DetailParse::kError;
                }
                options.picturePath = text;
                continue;
            }
            noiseFlagGiven = noiseFlagGiven || flag->noiseOnly;
            std::uint32_t value = 0;
            if (!ParseNumber(text, flag->minimum, flag->maximum, value)) {
                error = std::string(name) + " takes a whole number from " +
                        std::to_string(flag->minimum) + " to " + std::to_string(flag->maximum) +
                        ", not '" + std::string(text) + "'";
                return DetailParse::kError;
            }
            flag->store(options.noise, value);
            continue;
        }
        if (haveOutput) {
            error = "more than one output file: '" + options.outputPath + "' and '" +
                    std::string(arg) + "'";
            return DetailParse::kError;
        }
        options.outputPath = arg;
        haveOutput = true;
    }
    if (!haveOutput) {
        error = "no output file given (use - for standard output)";
        return DetailParse::kError;
    }
    if (noiseFlagGiven && !options.picturePath.empty()) {
        error = "--seed and --octaves shape the noise and do not go with --from";
        return DetailParse::kError;
    }
    if (options.noise.low > options.noise.high) {
        error = "--low " + std::to_string(options.noise.low) + " is above --high " +
                std::to_string(options.noise.high);
        return DetailParse::kError;
    }
    return DetailParse::kRun;
}

const char* DetailUsage() {
    return "Usage: flyover-detail [OPTIONS] FILE\n"
           "Writes a 256x256 detail image (65,536 raw bytes) for flyover to FILE, or to\n"
           "standard output when FILE is -. The terrain follows smooth noise, or a picture,\n"
           "as closely as flyover's fixed deposit walk allows. The same options always give\n"
           "the same bytes.\n"
           "\n"
           "  --seed N      noise seed, 0 to 4294967295 (default 4)\n"
           "  --octaves N   noise octaves, 1 (broad hills) to 7 (finest detail) (default 5)\n"
           "  --from FILE   follow a picture instead of noise: 65,536 grey bytes, 256 rows of\n"
           "                256, brighter is higher; FILE - is standard input\n"
           "  --low N       terrain height aimed at for the lowest noise or a black pixel,\n"
           "                0 to 255 (default 64)\n"
           "  --high N      terrain height aimed at for the highest noise or a white pixel,\n"
           "                0 to 255 (default 255)\n"
           "  -h, --help    show this text and exit\n"
           "\n"
           "Options also take the form --seed=N. flyover reads its detail image from\n"
           "\"pic.raw\" in its working directory. Errors exit with code 2.\n";
}
