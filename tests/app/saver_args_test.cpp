// The screensaver's command-line forms, as Windows and a user start it.
#include <gtest/gtest.h>

#include <string_view>

#include "app/saver_args.h"

namespace {

struct Case {
    std::string_view commandLine;
    SaverMode mode;
    std::uint32_t window;
};

constexpr Case kCases[] = {
    // Full screen: both switch characters, both cases, blanks around.
    {"/s", SaverMode::kFullScreen, 0},
    {"-s", SaverMode::kFullScreen, 0},
    {"/S", SaverMode::kFullScreen, 0},
    {"  -S\t", SaverMode::kFullScreen, 0},
    // Preview: the handle after a blank or a colon; the largest 32-bit handle.
    {"/p 1234", SaverMode::kPreview, 1234},
    {"/p:1234", SaverMode::kPreview, 1234},
    {"-P   5678 ", SaverMode::kPreview, 5678},
    {"/p: 42", SaverMode::kPreview, 42},
    {"/p 4294967295", SaverMode::kPreview, 4294967295u},
    // Settings: with or without an owner, and when started with nothing at all.
    {"/c", SaverMode::kSettings, 0},
    {"/C:1234", SaverMode::kSettings, 1234},
    {"-c 99", SaverMode::kSettings, 99},
    {"", SaverMode::kSettings, 0},
    {"   ", SaverMode::kSettings, 0},
    // Anything else.
    {"/p", SaverMode::kInvalid, 0},             // a preview needs its window
    {"/p 0", SaverMode::kInvalid, 0},           // and a window that can be one
    {"/p:", SaverMode::kInvalid, 0},            //
    {"/p 12x", SaverMode::kInvalid, 0},         // decimal digits only
    {"/p -5", SaverMode::kInvalid, 0},          //
    {"/p 0x10", SaverMode::kInvalid, 0},        //
    {"/p 4294967296", SaverMode::kInvalid, 0},  // beyond 32 bits
    {"/p 99999999999999999999999", SaverMode::kInvalid, 0},
    {"/c:", SaverMode::kInvalid, 0},
    {"/s 1", SaverMode::kInvalid, 0},  // full screen takes no window
    {"/s:1", SaverMode::kInvalid, 0},
    {"/sx", SaverMode::kInvalid, 0},
    {"/a", SaverMode::kInvalid, 0},  // the password form of old Windows versions
    {"s", SaverMode::kInvalid, 0},   // a switch character is needed
    {"/", SaverMode::kInvalid, 0},
    {"\"/s\"", SaverMode::kInvalid, 0},
};

TEST(SaverArgs, EveryForm) {
    for (const Case& c : kCases) {
        const SaverCommand command = ParseSaverCommand(c.commandLine);
        EXPECT_EQ(command.mode, c.mode) << '"' << c.commandLine << '"';
        EXPECT_EQ(command.window, c.window) << '"' << c.commandLine << '"';
    }
}

}  // namespace
