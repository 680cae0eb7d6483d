# shellcheck shell=bash
# The screen the Wine tests show Windows programs on: a private Xvfb (xvfb.sh) and a
# Wine prefix of the test's own, whose processes all end with the script. Sourced; gives
# start_wine_screen, and xvfb.sh's functions. Programs started in the background are passed to
# track, so that they end with the script too.
# This folder, which holds wine-run.sh.
WINE_SCREEN_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE_SCREEN_PREFIX=

# shellcheck source=tests/harness/xvfb.sh
source "$WINE_SCREEN_DIR/xvfb.sh"

wine_screen_cleanup() {
    if [ -n "$WINE_SCREEN_PREFIX" ]; then
        WINEPREFIX=$WINE_SCREEN_PREFIX wineserver -k 2>/dev/null || true
    fi
    x11_cleanup
}
trap wine_screen_cleanup EXIT

# start_wine_screen PREFIX WxH: a 24-bit Xvfb screen of WxH, so that every pixel word reaches the
# screen exactly, and the prefix PREFIX, made ready and bound to this screen.
start_wine_screen() {
    WINE_SCREEN_PREFIX=$1
    start_xvfb "$2x24"
    # A prefix's desktop process binds to the screen it starts on, and processes may be left
    # over from a run that was interrupted.
    mkdir -p "$1"
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    "$WINE_SCREEN_DIR/wine-run.sh" "$1"
}

# prefix_wineserver: the id of the wineserver of this screen's prefix (its program is named
# wineserver32 or wineserver64 on Debian), empty when none runs.
prefix_wineserver() {
    local pid
    for pid in $(pgrep '^wineserver'); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
            grep -qxF "WINEPREFIX=$WINE_SCREEN_PREFIX"; then
            echo "$pid"
            return
        fi
    done
}
