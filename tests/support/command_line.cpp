// Command lines built from a program's name and its arguments.
#include "tests/support/command_line.h"

CommandLine MakeCommandLine(const char* program, const std::vector<const char*>& args) {
    CommandLine line;
    line.argv.push_back(program);
    for (const char* arg : args) {
        line.argv.push_back(arg);
        line.text += std::string(arg) + " ";
    }
    return line;
}
