#include "tools/capture/capture_options.h"

#include <cstdint>
#include <string_view>

#include "tools/common/options.h"

#include "tools/capture/render_pool.h"

namespace {

constexpr std::int64_t kMaxFrames = 2147483647;
constexpr std::int64_t kMaxInterval = 2147483647;

const char kUsageHead[] =
    "Usage: flyover-capture [OPTION]...\n"
    "Renders frames of the flight without a window or clock and writes them out.\n"
    "Frame i (1 to N) is drawn for START + i * INTERVAL milliseconds (32-bit,\n"
    "wrapping).\n"
    "\n";

const char kUsageTail[] =
    "\n"
    "Values follow their flag as the next argument or after '='. Without an output\n"
    "option the frames are rendered and nothing is written. Outputs appear only when\n"
    "the whole run succeeds. Exit status: 0 on success, 2 on any error (one line on\n"
    "standard error).\n";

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
    {"--detail", "FILE",
     "the detail image to read (default: pic.raw in the working directory if it is a readable "
     "regular file, else zeros; never created)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         if (v == "-") {
             e = std::string(f) + ": cannot read standard input";
             return false;
         }
         return ParsePath(f, v, o.detailPath, e);
     }},
    {"--frames", "N", "frames to render, 1 or more (default 1)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetBounded(f, v, 1, kMaxFrames, o.frames, e);
     }},
    {"--interval", "MS", "milliseconds between frames, 0 or more (default 21)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetBounded(f, v, 0, kMaxInterval, o.intervalMs, e);
     }},
    {"--start", "MS", "milliseconds before frame 1's interval, any signed 32-bit value (default 0)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetBounded(f, v, INT32_MIN, INT32_MAX, o.startMs, e);
     }},
    {"--skip", "K", "advance the camera K frames before frame 1, without drawing (default 0)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return ParseNumber<std::uint64_t>(f, v, 0, UINT64_MAX, o.skip, e);
     }},
    {"--march", "NAME",
     "which march draws the frames: fast (the program's, the default), reference or simple (the "
     "definition, in 80-bit extended arithmetic), soft (the reference march in software "
     "extended arithmetic) or portable (the fast march in plain C++); every name gives the same "
     "bytes",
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
    {"--jobs", "N",
     "frames rendered in parallel, 1 to 256 (default: one per hardware thread; 1 in the "
     "WebAssembly build); the output is the same for any N, and fewer run when the system "
     "cannot start N threads",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetBounded(f, v, 1, kMaxJobs, o.jobs, e);
     }},
    {"--raw", "FILE",
     "each framebuffer as little-endian 32-bit words, bottom row first, frames one after "
     "another; - is standard output",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return ParsePath(f, v, o.rawPath, e);
     }},
    {"--png", "DIR", "one RGB PNG per frame, DIR/frame-000001.png and on, top row first",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
#ifdef FLYOVER_CAPTURE_PNG
         return SetNonStdoutPath(f, v, o.pngDir, e);
#else
         (void)v;
         (void)o;
         return Unavailable(f, "libpng", e);
#endif
     }},
    {"--webp", "FILE",
     "one lossless animated WebP, colours exact, INTERVAL ms per frame (at least 1), written "
     "frame by frame; not to a pipe (its size is written last), and at most 4 GiB, about "
     "190,000 frames of the shipped terrain",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
#ifdef FLYOVER_CAPTURE_WEBP
         return SetNonStdoutPath(f, v, o.webpPath, e);
#else
         (void)v;
         (void)o;
         return Unavailable(f, "libwebp", e);
#endif
     }},
    {"--y4m", "FILE", "a YUV4MPEG2 stream, 4:4:4, BT.601 limited range; - is standard output",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return ParsePath(f, v, o.y4mPath, e);
     }},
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

std::string CaptureUsage() {
    return FormatUsage(kUsageHead, kFlags, kUsageTail);
}
