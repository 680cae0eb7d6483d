// The Windows screensaver window's rules: when a pointer move ends it, when its area resized.
#include "display/saver_window_rules.h"

#include <cstdlib>

namespace {

// A pointer move of more than this many pixels along either axis ends the full-screen saver.
constexpr std::int32_t kPointerSlack = 4;

}  // namespace

bool PointerMovedAway(PointerPlace start, PointerPlace now) {
    return std::abs(now.x - start.x) > kPointerSlack || std::abs(now.y - start.y) > kPointerSlack;
}

bool SizeChanged(AreaSize before, AreaSize now) {
    return before.width != now.width || before.height != now.height;
}
