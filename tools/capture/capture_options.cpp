// flyover-capture's flag table, its checks across flags and its help text.
#include "tools/capture/capture_options.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "render/colour.h"
#include "render/march.h"
#include "render/march_table.h"
#include "terrain/builtin_terrain.h"
#include "tools/common/options.h"

#include "tools/capture/render_pool.h"

namespace {

// Both limits are the largest signed 32-bit value, so an accepted count or interval fits the
// unsigned 32-bit fields `frames` and `intervalMs` of CaptureOptions.
constexpr std::int64_t kMaxFrames = 2147483647;
constexpr std::int64_t kMaxInterval = 2147483647;

// Goes above the flag rows. The formula counts from 1, so with --start 100 --interval 40 frame 1
// is drawn for 140 ms, not 100, and frame 3 for 220 ms.
const char kUsageHead[] =
    "Usage: flyover-capture [OPTION]...\n"
    "Renders frames of the flight without a window or clock and writes them out.\n"
    "Frame i (1 to N) is drawn for START + i * INTERVAL milliseconds (32-bit,\n"
    "wrapping); with --replay, the frames of a flight record as its pilot saw them.\n"
    "\n";

// CaptureUsage puts this after the lists of marches, terrains and palettes; the leading newline
// separates it from the last palette row. What it says of outputs and exit status concerns
// RunCapture, so a change there needs a matching change here.
const char kUsageTail[] =
    "\n"
    "Values follow their flag as the next argument or after '='. Without an output\n"
    "option the frames are rendered and nothing is written. Outputs appear only when\n"
    "the whole run succeeds. Exit status: 0 on success, 2 on any error (one line on\n"
    "standard error).\n";

// For outputs that cannot go to a stream: a directory of PNG files, and a WebP file whose size is
// written last. It is called only from the --png and --webp rows when their library is built in,
// so a build with neither would warn about it without [[maybe_unused]].
[[maybe_unused]] bool SetNonStdoutPath(std::string_view flag, std::string_view text,
                                       std::string& field, std::string& error) {
    if (text == "-") {
        error = std::string(flag) + ": cannot write to standard output";
        return false;
    }
    return ParsePath(flag, text, field, error);
}

// Serves --detail and --colour-map; --replay calls ParsePath directly because there "-" does mean
// standard input. Only the exact text "-" is refused, so a file of that name can still be given as
// "./-".
bool SetNonStdinPath(std::string_view flag, std::string_view text, std::string& field,
                     std::string& error) {
    if (text == "-") {
        error = std::string(flag) + ": cannot read standard input";
        return false;
    }
    return ParsePath(flag, text, field, error);
}

// Stands in for the setter when a library is absent. The flag stays in the table, so the user
// reads "--png: not available in this build (libpng was not found)" and learns the cause. The
// result is always false, so a row can return it directly.
[[maybe_unused]] bool Unavailable(std::string_view flag, const char* library, std::string& error) {
    error = std::string(flag) + ": not available in this build (" + library + " was not found)";
    return false;
}

// `error` = FLAG: 'NAME' is not a WHAT this build knows (see --help); returns false.
bool Unknown(std::string_view flag, std::string_view name, const char* what, std::string& error) {
    error = std::string(flag) + ": '" + std::string(name) + "' is not a " + what +
            " this build knows (see --help)";
    // The constant false lets a row write `pointer != nullptr || Unknown(...)`: a name that was
    // found skips the call, and one that was not sets the error and fails in the same expression.
    return false;
}

// The names --march takes besides the table's: the program's march and this build's reference.
constexpr std::string_view kFastName = "fast";
// Both names choose the same function in SetMarch. SetMarch loops over this array, but MarchHelp
// prints elements 0 and 1 by index, so a third name would also need a change there.
constexpr std::string_view kReferenceNames[] = {"reference", "simple"};

// Every march of the table as `item` words it, each after ", " and the last after " or ".
template <class Item>
std::string EachMarch(Item item) {
    std::string text;
    const std::span<const MarchEntry> marches = Marches();
    for (std::size_t i = 0; i < marches.size(); ++i) {
        // The separator comes first because the result is appended to names already written. Two
        // entries a and b give ", a or b", a single entry gives " or a", and an empty table gives
        // an empty string.
        text += (i + 1 < marches.size() ? ", " : " or ") + item(marches[i]);
    }
    return text;
}

// The --interval help, with the default: the pace of a machine that keeps up.
const char* IntervalHelp() {
    // The string is static so that the returned pointer outlives the call, and local so that it is
    // built on first use, which happens while kFlags is being initialised. The default is read
    // from a fresh CaptureOptions, so the help follows any change to the struct.
    static const std::string help = "milliseconds between frames, 0 or more (default " +
                                    std::to_string(CaptureOptions{}.intervalMs) + ")";
    return help.c_str();
}

// The --march help: the names above; the table's marches are listed after the options.
const char* MarchHelp() {
    // Static for the same reason as in IntervalHelp. The names are taken from the constants that
    // SetMarch compares against, so the help and the parser cannot drift apart.
    static const std::string help =
        "which march draws the frames: " + std::string(kFastName) +
        " (the program's, the default), " + std::string(kReferenceNames[0]) + " or " +
        std::string(kReferenceNames[1]) +
        " (the definition, in 80-bit extended arithmetic), or one of this build's marches listed"
        " below; every name gives the same bytes";
    return help.c_str();
}

// This build's marches, a line each with what it is, for the end of the help.
std::string MarchList() {
    std::string text = "\nThis build's marches (--march NAME):\n";
    // Entries are listed without asking runsHere(), so a march shown here can still be refused by
    // SetMarch on this processor.
    for (const MarchEntry& m : Marches()) {
        std::string name = std::string("  ") + m.name;
        // Pads to column 13 but keeps at least two spaces before the description. A 4-letter name
        // is 6 characters with its indent and grows to 13; a 10-letter one is 12 and grows to 14.
        // The target is always longer than the name, so resize never cuts it.
        name.resize(std::max<std::size_t>(name.size() + 2, 13), ' ');
        text += name + m.what + "\n";
    }
    return text;
}

// The built-in terrains and the palettes, a line each with what it is, for the end of the help.
std::string TerrainAndPaletteList() {
    std::string text = "\nBuilt-in terrains (--terrain NAME), each with the palette it suits:\n";
    for (const BuiltinTerrain& t : BuiltinTerrains()) {
        // The palette in brackets is only advice: --terrain sets the terrain alone and leaves
        // `palette` as it was.
        AppendOptionRow(text, t.name, std::string(t.what) + " (" + t.palette + ")", 13);
    }
    text += "\nPalettes (--palette NAME):\n";
    for (const Palette& p : Palettes()) {
        AppendOptionRow(text, p.name, p.what, 13);
    }
    return text;
}

// Sets `march` to the one `name` names, if this processor runs it.
bool SetMarch(std::string_view flag, std::string_view name, MarchFn& march, std::string& error) {
    // Resolves to the same SelectMarch() call that gives CaptureOptions its default, so "--march
    // fast" equals leaving the flag out.
    if (name == kFastName) {
        march = SelectMarch();
        return true;
    }
    // The fixed names are tried before the table, so a table entry called "reference" or "simple"
    // could never be reached by name.
    for (const std::string_view reference : kReferenceNames) {
        if (name == reference) {
            march = MarchRaysReference;
            return true;
        }
    }
    if (const MarchEntry* entry = FindMarch(name)) {
        // A march that is known but cannot run on this processor gets its own message at parse
        // time, before any frame is drawn. `march` keeps its earlier value on this path and on the
        // unknown-name path below.
        if (!entry->runsHere()) {
            error = std::string(flag) + ": this processor does not run " + entry->name;
            return false;
        }
        march = entry->march;
        return true;
    }
    // Builds the full list of accepted names. With table entries a and b it reads "--march: 'x' is
    // not fast, reference, simple, a or b"; the loop uses only commas because EachMarch supplies
    // the final " or ".
    error = std::string(flag) + ": '" + std::string(name) + "' is not " + std::string(kFastName);
    for (const std::string_view reference : kReferenceNames) {
        error += ", " + std::string(reference);
    }
    error += EachMarch([](const MarchEntry& m) { return std::string(m.name); });
    return false;
}

// Records the first flag of the schedule that a replay's record takes the place of.
void NoteSchedule(std::string_view flag, CaptureOptions& options) {
    // Later flags find the field filled and leave it, so "--start 5 --frames 9" records --start.
    // What counts is that the flag was given, not its value: "--frames 1" equals the default and
    // still conflicts with --replay.
    if (options.scheduleFlag.empty()) {
        options.scheduleFlag = flag;
    }
}

// Each row's function gets the flag, its value, the options and the error, and returns false when
// it refuses the value. A row judges only its own value; conflicts between flags are left to
// ParseCaptureArgs, so the order of flags on the command line does not matter there.
const OptionFlag<CaptureOptions> kFlags[] = {
    {"--detail", "FILE",
     "the detail image to read (default: pic.raw in the working directory if it is a readable "
     "regular file, else zeros; never created)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetNonStdinPath(f, v, o.detailPath, e);
     }},
    {"--replay", "FILE",
     "render the frames of the flight record FILE (- is standard input) as its pilot saw them, "
     "over the terrain it names: a built-in one, or the detail image it was flown over, given by "
     "--detail (or pic.raw); animations show each frame for the default interval; not with "
     "--frames, --interval, --start or --skip",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return ParsePath(f, v, o.replayPath, e);
     }},
    {"--frames", "N", "frames to render, 1 or more (default 1)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         NoteSchedule(f, o);
         return SetBounded(f, v, 1, kMaxFrames, o.frames, e);
     }},
    {"--interval", "MS", IntervalHelp(),
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         NoteSchedule(f, o);
         // Zero is allowed and draws every frame for the same time; BeginOutputs raises it to 1 ms
         // for the animations.
         return SetBounded(f, v, 0, kMaxInterval, o.intervalMs, e);
     }},
    {"--start", "MS", "milliseconds before frame 1's interval, any signed 32-bit value (default 0)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         NoteSchedule(f, o);
         return SetBounded(f, v, INT32_MIN, INT32_MAX, o.startMs, e);
     }},
    {"--skip", "K", "advance the camera K frames before frame 1, without drawing (default 0)",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         NoteSchedule(f, o);
         // The whole unsigned 64-bit range is accepted. UINT64_MAX does not fit the signed 64-bit
         // type used for the limits above, so this row parses as unsigned directly.
         return ParseNumber<std::uint64_t>(f, v, 0, UINT64_MAX, o.skip, e);
     }},
    {"--terrain", "NAME",
     "fly over the built-in terrain NAME instead of a detail file: shipped, or one of the "
     "gallery's listed below; not with --detail or --replay",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         o.terrain = FindBuiltinTerrain(v);
         // The name is resolved to a table entry here, so the rest of the program sees only a
         // valid pointer, or null when the flag was not given.
         return o.terrain != nullptr || Unknown(f, v, "built-in terrain", e);
     }},
    {"--palette", "NAME",
     "colour the frames by the grey of the land: grey (the frames as drawn, the default) or "
     "another palette listed below",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         o.palette = FindPalette(v);
         return o.palette != nullptr || Unknown(f, v, "palette", e);
     }},
    {"--colour-map", "FILE",
     "colour the land by the cell each pixel shows, shaded by its height: a colour map of "
     "196,608 bytes, red, green and blue for each of 256x256 cells, row by row (flyover-detail "
     "--colour-map-out writes one); the sky is the palette's",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetNonStdinPath(f, v, o.colourMapPath, e);
     }},
    {"--march", "NAME", MarchHelp(),
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         return SetMarch(f, v, o.march, e);
     }},
    {"--jobs", "N",
     "frames rendered in parallel, 1 to 256 (default: one per hardware thread; 1 in the "
     "WebAssembly build); the output is the same for any N, and fewer run when the system "
     "cannot start N threads",
     [](std::string_view f, std::string_view v, CaptureOptions& o, std::string& e) {
         // 0 is refused although it is the field's default: it stands for one job per hardware
         // thread and is had only by leaving the flag out.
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
         // Like --raw, this accepts "-" for standard output; ParseCaptureArgs refuses the two
         // together.
         return ParsePath(f, v, o.y4mPath, e);
     }},
};

}  // namespace

ParseOutcome ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions& options,
                              std::string& error) {
    // Parsing fills a copy, which reaches the caller only on the last lines. After an error or a
    // help request `options` is unchanged, even if some flags had already been read.
    CaptureOptions parsed = options;
    const ParseOutcome outcome = ParseOptions(argc, argv, kFlags, nullptr, parsed, error);
    if (outcome != ParseOutcome::kRun) {
        return outcome;
    }
    // --detail is refused beside --terrain but allowed beside --replay, because a record may have
    // been flown over a detail image that has to be supplied.
    if (parsed.terrain != nullptr && !parsed.detailPath.empty()) {
        error = "--terrain and --detail cannot be given together";
        return ParseOutcome::kError;
    }
    if (parsed.terrain != nullptr && !parsed.replayPath.empty()) {
        error = "--terrain and --replay cannot be given together: a record names its terrain";
        return ParseOutcome::kError;
    }
    // The bytes of the two streams would be mixed in one. Equal file names are left to
    // CheckDistinct in the run.
    if (parsed.rawPath == "-" && parsed.y4mPath == "-") {
        error = "--raw and --y4m cannot both write to standard output";
        return ParseOutcome::kError;
    }
    // Names the flag that was actually given, for example "--replay and --skip cannot be given
    // together".
    if (!parsed.replayPath.empty() && !parsed.scheduleFlag.empty()) {
        error = "--replay and " + parsed.scheduleFlag + " cannot be given together";
        return ParseOutcome::kError;
    }
    options = parsed;
    return ParseOutcome::kRun;
}

std::string CaptureUsage() {
    // The lists are built from the tables on each call, so a new march, terrain or palette appears
    // in the help without an edit here.
    return FormatUsage(kUsageHead, kFlags, MarchList() + TerrainAndPaletteList() + kUsageTail);
}
