// The screensaver's command-line forms, as Windows and a user start it.
#include <gtest/gtest.h>

#include <string_view>

#include "app/scr_args.h"

namespace {

struct Case {
    std::string_view commandLine;
    ScrMode mode;
    std::uint32_t window;
};

constexpr Case kCases[] = {
    // Full screen: both switch characters, both cases, blanks around.
    {"/s", ScrMode::kFullScreen, 0},
    {"-s", ScrMode::kFullScreen, 0},
    {"/S", ScrMode::kFullScreen, 0},
    {"  -S\t", ScrMode::kFullScreen, 0},
    // Preview: the handle after a blank or a colon; the largest 32-bit handle.
    {"/p 1234", ScrMode::kPreview, 1234},
    {"/p:1234", ScrMode::kPreview, 1234},
    {"-P   5678 ", ScrMode::kPreview, 5678},
    {"/p: 42", ScrMode::kPreview, 42},
    {"/p 4294967295", ScrMode::kPreview, 4294967295u},
    // Settings: with or without an owner, and when started with nothing at all.
    {"/c", ScrMode::kSettings, 0},
    {"/C:1234", ScrMode::kSettings, 1234},
    {"-c 99", ScrMode::kSettings, 99},
    {"", ScrMode::kSettings, 0},
    {"   ", ScrMode::kSettings, 0},
    // Anything else.
    {"/p", ScrMode::kInvalid, 0},             // a preview needs its window
    {"/p 0", ScrMode::kInvalid, 0},           // and a window that can be one
    {"/p:", ScrMode::kInvalid, 0},            //
    {"/p 12x", ScrMode::kInvalid, 0},         // decimal digits only
    {"/p -5", ScrMode::kInvalid, 0},          //
    {"/p 0x10", ScrMode::kInvalid, 0},        //
    {"/p1234", ScrMode::kInvalid, 0},         // the handle set apart by a blank or a colon
    {"/P1234", ScrMode::kInvalid, 0},         //
    {"-p1234", ScrMode::kInvalid, 0},         //
    {"/c1234", ScrMode::kInvalid, 0},         //
    {"/p 4294967296", ScrMode::kInvalid, 0},  // beyond 32 bits
    {"/p 99999999999999999999999", ScrMode::kInvalid, 0},
    {"/c:", ScrMode::kInvalid, 0},
    {"/s 1", ScrMode::kInvalid, 0},  // full screen takes no window
    {"/s:1", ScrMode::kInvalid, 0},
    {"/sx", ScrMode::kInvalid, 0},
    {"/a", ScrMode::kInvalid, 0},  // the password form of old Windows versions
    {"s", ScrMode::kInvalid, 0},   // a switch character is needed
    {"/", ScrMode::kInvalid, 0},
    {"\"/s\"", ScrMode::kInvalid, 0},
};

TEST(ScrArgs, EveryForm) {
    for (const Case& c : kCases) {
        const ScrCommand command = ParseScrCommand(c.commandLine);
        EXPECT_EQ(command.mode, c.mode) << '"' << c.commandLine << '"';
        EXPECT_EQ(command.window, c.window) << '"' << c.commandLine << '"';
    }
}

}  // namespace
