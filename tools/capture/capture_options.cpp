#include "tools/capture/capture_options.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace {

constexpr std::int64_t kMaxFrames = 2147483647;
constexpr std::int64_t kMaxInterval = 2147483647;
constexpr std::int64_t kMaxJobs = 256;

const char kUsage[] =
    "Usage: flyover-capture [OPTION]...\n"
    "Renders frames of the flight without a window or clock and writes them out.\n"
    "Frame i (1 to N) is drawn for START + i * INTERVAL milliseconds (32-bit, wrapping).\n"
    "\n"
    "  --detail FILE    detail image to read (default: pic.raw here if readable, else zeros)\n"
    "  --frames N       frames to render, 1 or more (default 1)\n"
    "  --interval MS    milliseconds between frames, 0 or more (default 21)\n"
    "  --start MS       milliseconds before frame 1's interval, signed 32-bit (default 0)\n"
    "  --skip K         advance the camera K frames before frame 1 without drawing (default 0)\n"
    "  --march NAME     fast (the program's march, default), reference (alias simple: the\n"
    "                   reference march), soft (the reference march in software extended\n"
    "                   arithmetic) or portable (the fast march in plain C++); all draw the\n"
    "                   same frames\n"
    "  --jobs N         frames rendered in parallel, 1 to 256 (default: hardware threads)\n"
    "  --raw FILE       framebuffers as little-endian 32-bit words, bottom row first;\n"
    "                   FILE - is standard output\n"
    "  --png DIR        one RGB PNG per frame, DIR/frame-000001.png and on, top row first\n"
    "  --webp FILE      one lossless animated WebP, INTERVAL ms per frame (at least 1)\n"
    "  --y4m FILE       YUV4MPEG2 stream (4:4:4, BT.601 limited range); FILE - is standard\n"
    "                   output\n"
    "  --help           show this text and exit\n"
    "\n"
    "Values follow their flag as the next argument or after '='. Without an output option\n"
    "the frames are rendered and nothing is written. Outputs appear only when the whole run\n"
    "succeeds. Exit status: 0 on success, 2 on any error (one line on standard error).\n";

// Parses all of `text` as a decimal integer within [low, high].
template <typename T>
bool ParseNumber(std::string_view flag, std::string_view text, T low, T high, T& value,
                 std::string& error) {
    T parsed{};
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A negative count is out of range rather than malformed, even where the type is unsigned.
    const bool negative = std::is_unsigned_v<T> && text.size() > 1 && text[0] == '-' &&
                          text.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!negative && (code == std::errc::invalid_argument || end != text.data() + text.size())) {
        error = std::string(flag) + ": '" + std::string(text) + "' is not a number";
        return false;
    }
    if (negative || code == std::errc::result_out_of_range || parsed < low || parsed > high) {
        error = std::string(flag) + ": '" + std::string(text) + "' is out of range (" +
                std::to_string(low) + " to " + std::to_string(high) + ")";
        return false;
    }
    value = parsed;
    return true;
}

bool SetBounded(std::string_view flag, std::string_view text, std::int64_t low, std::int64_t high,
                std::uint32_t& field, std::string& error) {
    std::int64_t value = 0;
    if (!ParseNumber(flag, text, low, high, value, error)) {
        return false;
    }
    field = static_cast<std::uint32_t>(value);
    return true;
}

bool SetPath(std::string_view flag, std::string_view text, std::string& field, std::string& error) {
    if (text.empty()) {
        error = std::string(flag) + ": the path is empty";
        return false;
    }
    field = std::string(text);
    return true;
}

[[maybe_unused]] bool SetNonStdoutPath(std::string_view flag, std::string_view text,
                                       std::string& field, std::string& error) {
    if (text == "-") {
        error = std::string(flag) + ": cannot write to standard output";
        return false;
    }
    return SetPath(flag, text, field, error);
}

[[maybe_unused]] bool Unavailable(std::string_view flag, const char* library, std::string& error) {
    error = std::string(flag) + ": not available in this build (" + library + " was not found)";
    return false;
}

using ApplyFn = bool (*)(std::string_view flag, std::string_view value, CaptureOptions& options,
                         std::string& error);

struct Flag {
    const char* name;
    ApplyFn apply;
};

const Flag kFlags[] = {
    {"--detail",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         if (v == "-") {
             e = std::string(f) + ": cannot read standard input";
             return false;
         }
         return SetPath(f, v, o.detailPath, e);
     }},
    {"--frames", [](std::string_view f, std::string_view v, CaptureOptions& o,
                    std::string& e) { return SetBounded(f, v, 1, kMaxFrames, o.frames, e); }},
    {"--interval",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetBounded(f, v, 0, kMaxInterval, o.intervalMs, e);
     }},
    {"--start",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         std::int64_t value = 0;
         if (!ParseNumber<std::int64_t>(f, v, INT32_MIN, INT32_MAX, value, e)) {
             return false;
         }
         o.startMs = static_cast<std::int32_t>(value);
         return true;
     }},
    {"--skip",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return ParseNumber<std::uint64_t>(f, v, 0, UINT64_MAX, o.skip, e);
     }},
    {"--march",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         struct Name {
             std::string_view name;
             MarchChoice march;
         };
         static constexpr Name kNames[] = {{"fast", MarchChoice::kFast},
                                           {"reference", MarchChoice::kReference},
                                           {"simple", MarchChoice::kReference},
                                           {"soft", MarchChoice::kSoft},
                                           {"portable", MarchChoice::kPortable}};
         for (const Name& n : kNames) {
             if (v == n.name) {
                 o.march = n.march;
                 return true;
             }
         }
         e = std::string(f) + ": '" + std::string(v) +
             "' is not fast, reference, simple, soft or portable";
         return false;
     }},
    {"--jobs", [](std::string_view f, std::string_view v, CaptureOptions& o,
                  std::string& e) { return SetBounded(f, v, 1, kMaxJobs, o.jobs, e); }},
    {"--raw", [](std::string_view f, std::string_view v, CaptureOptions& o,
                 std::string& e) { return SetPath(f, v, o.rawPath, e); }},
    {"--png",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
#ifdef FLYOVER_CAPTURE_PNG
         return SetNonStdoutPath(f, v, o.pngDir, e);
#else
         (void)v;
         (void)o;
         return Unavailable(f, "libpng", e);
#endif
     }},
    {"--webp",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
#ifdef FLYOVER_CAPTURE_WEBP
         return SetNonStdoutPath(f, v, o.webpPath, e);
#else
         (void)v;
         (void)o;
         return Unavailable(f, "libwebp", e);
#endif
     }},
    {"--y4m", [](std::string_view f, std::string_view v, CaptureOptions& o,
                 std::string& e) { return SetPath(f, v, o.y4mPath, e); }},
};

constexpr int kFlagCount = sizeof kFlags / sizeof kFlags[0];

}  // namespace

ParseOutcome ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions& options,
                              std::string& error) {
    CaptureOptions parsed = options;
    bool given[kFlagCount] = {};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            return ParseOutcome::kHelp;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        int index = 0;
        while (index < kFlagCount && name != kFlags[index].name) {
            ++index;
        }
        if (index == kFlagCount || !arg.starts_with("--")) {
            error = arg.starts_with("-") && arg != "-"
                        ? "unknown option '" + std::string(name) + "' (see --help)"
                        : "unexpected argument '" + std::string(arg) + "' (see --help)";
            return ParseOutcome::kError;
        }
        if (given[index]) {
            error = std::string(name) + ": given more than once";
            return ParseOutcome::kError;
        }
        given[index] = true;
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
            value = argv[++i];
        } else {
            error = std::string(name) + ": missing value";
            return ParseOutcome::kError;
        }
        if (!kFlags[index].apply(name, value, parsed, error)) {
            return ParseOutcome::kError;
        }
    }
    if (parsed.rawPath == "-" && parsed.y4mPath == "-") {
        error = "--raw and --y4m cannot both write to standard output";
        return ParseOutcome::kError;
    }
    options = parsed;
    return ParseOutcome::kRun;
}

const char* CaptureUsage() {
    return kUsage;
}
