// Command lines for the option parsers' tests: an argv array and the same words as one line.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    std::vector<const char*> argv;  // `program`, then the arguments
    std::string text;               // the arguments, each followed by a space, for a trace
};

// The command line that runs `program` with `args` (whose strings must outlive it).
CommandLine MakeCommandLine(const char* program, const std::vector<const char*>& args);
