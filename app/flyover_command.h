// The program's command line and what it runs: the automatic flight, the steered one (recorded or
// not), or the replay of a record.
#pragma once

#include <string>

#include "tools/common/options.h"

struct FlyoverOptions {
    bool steer = false;
    std::string recordPath;  // with steer: where the record is written when the flight ends
    std::string replayPath;  // a record to play instead of flying
    bool version = false;
};

// The help text, from the same table the parser reads.
std::string FlyoverUsage();

// Parses argv[1..argc): --steer, --record FILE (only with --steer), --replay FILE (alone), and
// --version (alone). On kError `error` is one line naming the problem.
ParseOutcome ParseFlyoverOptions(int argc, const char* const* argv, FlyoverOptions& options,
                                 std::string& error);

// Answers or runs the command line; `watchEndSignals` (may be null) is called before a recorded
// flight so that an end signal ends it as Escape does. Returns the exit code.
int RunFlyoverCommand(int argc, const char* const* argv, void (*watchEndSignals)());
