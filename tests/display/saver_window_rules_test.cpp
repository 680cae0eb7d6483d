// When the Windows screensaver's pointer move ends it, and when its area counts as resized: each
// axis and each side on its own as well as both.
#include "display/saver_window_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(SaverWindowRules, PointerMoveAlongEitherAxisEndsPastTheSlack) {
    struct Case {
        const char* what;
        PointerPlace now;  // from (100, 100)
        bool away;
    };
    constexpr Case kCases[] = {
        {"no move", {100, 100}, false},
        {"4 pixels along both axes", {104, 104}, false},
        {"4 pixels back and down", {96, 104}, false},
        {"5 pixels right only", {105, 100}, true},
        {"5 pixels left only", {95, 100}, true},
        {"5 pixels down only", {100, 105}, true},
        {"5 pixels up only", {100, 95}, true},
        {"5 pixels along both axes", {105, 105}, true},
        {"across the whole screen", {-2000, 3000}, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(PointerMovedAway(PointerPlace{100, 100}, c.now), c.away) << c.what;
    }
}

TEST(SaverWindowRules, EitherSideChangingIsAResize) {
    struct Case {
        const char* what;
        AreaSize now;  // from 300x200
        bool changed;
    };
    constexpr Case kCases[] = {
        {"the same size", {300, 200}, false}, {"wider only", {360, 200}, true},
        {"taller only", {300, 240}, true},    {"narrower only", {299, 200}, true},
        {"both sides", {360, 240}, true},     {"the sides swapped", {200, 300}, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SizeChanged(AreaSize{300, 200}, c.now), c.changed) << c.what;
    }
}

}  // namespace
