#include "tools/capture/capture_options.h"

#include <cstdint>
#include <string_view>

#include "tools/common/options.h"

#include "tools/capture/render_pool.h"

namespace {

constexpr std::int64_t kMaxFrames = 2147483647;
constexpr std::int64_t kMaxInterval = 2147483647;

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
    "  -h, --help       show this text and exit\n"
    "\n"
    "Values follow their flag as the next argument or after '='. Without an output option\n"
    "the frames are rendered and nothing is written. Outputs appear only when the whole run\n"
    "succeeds. Exit status: 0 on success, 2 on any error (one line on standard error).\n";

bool SetBounded(std::string_view flag, std::string_view text, std::int64_t low, std::int64_t high,
                std::uint32_t& field, std::string& error) {
    std::int64_t value = 0;
    if (!ParseNumber(flag, text, low, high, value, error)) {
        return false;
    }
    field = static_cast<std::uint32_t>(value);
    return true;
}

[[maybe_unused]] bool SetNonStdoutPath(std::string_view flag, std::string_view text,
                                       std::string& field, std::string& error) {
    if (text == "-") {
        error = std::string(flag) + ": cannot write to standard output";
        return false;
    }
    return ParsePath(flag, text, field, error);
}

[[maybe_unused]] bool Unavailable(std::string_view flag, const char* library, std::string& error) {
    error = std::string(flag) + ": not available in this build (" + library + " was not found)";
    return false;
}

const OptionFlag<CaptureOptions> kFlags[] = {
    {"--detail",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         if (v == "-") {
             e = std::string(f) + ": cannot read standard input";
             return false;
         }
         return ParsePath(f, v, o.detailPath, e);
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
                 std::string& e) { return ParsePath(f, v, o.rawPath, e); }},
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
                 std::string& e) { return ParsePath(f, v, o.y4mPath, e); }},
};

}  // namespace

ParseOutcome ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions& options,
                              std::string& error) {
    CaptureOptions parsed = options;
    const ParseOutcome outcome = ParseOptions(argc, argv, kFlags, nullptr, parsed, error);
    if (outcome != ParseOutcome::kRun) {
        return outcome;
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
