// The program's flag table, its help text and the run each command line asks for.
#include "app/flyover_command.h"

#include <cstdio>

#include "app/flyover.h"
#include "app/installed_detail.h"
#include "app/steered_flyover.h"

namespace {

constexpr char kProgram[] = "flyover";

// Each handler sees one flag and its value, stores the result and returns false to refuse it.
// Rules between flags are left to ParseFlyoverOptions, which checks them once the whole line has
// been read, so --record may stand before or after --steer.
const OptionFlag<FlyoverOptions> kFlags[] = {
    {"--steer", "",
     "fly by the keys: arrows or W A S D turn and climb, Page Up/E and Page Down/Q look up and "
     "down, + and - change the speed, Space goes back to the automatic flight",
     [](std::string_view, std::string_view, FlyoverOptions& o, std::string&) {
         o.steer = true;
         return true;
     }},
    {"--record", "FILE", "with --steer, write the flight's record to FILE when the flight ends",
     [](std::string_view f, std::string_view v, FlyoverOptions& o, std::string& e) {
         return ParsePath(f, v, o.recordPath, e);
     }},
    {"--replay", "FILE", "play the flight recorded in FILE in the window, then end",
     [](std::string_view f, std::string_view v, FlyoverOptions& o, std::string& e) {
         return ParsePath(f, v, o.replayPath, e);
     }},
    {"--version", "", "print the version and exit",
     [](std::string_view, std::string_view, FlyoverOptions& o, std::string&) {
         o.version = true;
         return true;
     }},
};

}  // namespace

std::string FlyoverUsage() {
    return FormatUsage(
        "Usage: flyover [--steer [--record FILE] | --replay FILE | --version]\n"
        "An endless flight over a landscape in a 256x256 window at the top-left corner of the\n"
        "screen, until Escape. The detail image is pic.raw in the working directory; where there "
        "is\n"
        "none, " FLYOVER_INSTALLED_DETAIL
        ", else the pic.raw beside the program; with neither, an\n"
        "empty pic.raw is created and the land is flat and white.\n",
        kFlags,
        "A replay flies the record's terrain: a built-in one by its name, else the detail image\n"
        "found as above, which must be the one the record was flown over.\n");
}

ParseOutcome ParseFlyoverOptions(int argc, const char* const* argv, FlyoverOptions& options,
                                 std::string& error) {
    // Parsed into a local, so the caller's options stay as they were on help or an error.
    FlyoverOptions parsed;
    const ParseOutcome outcome = ParseOptions(argc, argv, kFlags, nullptr, parsed, error);
    if (outcome != ParseOutcome::kRun) {
        return outcome;
    }
    // argc counts the program's name, so 2 means that --version stands alone; --version --steer
    // makes it 3 and is refused.
    if (parsed.version && argc != 2) {
        error = "--version takes no other argument";
        return ParseOutcome::kError;
    }
    // An empty path stands for a flag that was not given.
    if (!parsed.recordPath.empty() && !parsed.steer) {
        error = "--record needs --steer";
        return ParseOutcome::kError;
    }
    // Together with the check above this also rules out --record with --replay: without --steer
    // the first check refuses the pair, with --steer this one does.
    if (!parsed.replayPath.empty() && parsed.steer) {
        error = "--replay cannot be steered: leave out --steer";
        return ParseOutcome::kError;
    }
    options = parsed;
    return ParseOutcome::kRun;
}

int RunFlyoverCommand(int argc, const char* const* argv, void (*watchEndSignals)()) {
    // Every argument is answered before anything else happens: no display, no file.
    FlyoverOptions options;
    std::string error;
    const ParseOutcome outcome = ParseFlyoverOptions(argc, argv, options, error);
    // Help and errors both end here, and the usage text is put together only for them.
    if (outcome != ParseOutcome::kRun) {
        return EndBeforeRun(outcome, kProgram, FlyoverUsage(), error, stdout, stderr);
    }
    if (options.version) {
        // The two literals are joined by the compiler, so FLYOVER_VERSION must be a string literal
        // for this to build.
        std::puts("flyover " FLYOVER_VERSION);
        return 0;
    }
    // Tested before steer, which the parser has made sure is false whenever there is a replay
    // path.
    if (!options.replayPath.empty()) {
        return RunReplayFlyover(options.replayPath);
    }
    if (!options.steer) {
        return RunFlyover();
    }
    // The record path may be empty here, for a steered flight without a record. This is the one
    // branch that passes watchEndSignals on; the automatic flight and the replay do not get it.
    return RunSteeredFlyover(options.recordPath, watchEndSignals);
}
