#!/usr/bin/env bash
# The screensaver module on a screen of two monitors side by side (Xorg's dummy driver, two
# RandR outputs of different sizes): each monitor's part of the window holds a flight frame of
# its own, scaled for that part and checked pixel by pixel against a frame of flyover-capture;
# what lies outside every monitor is black.
# Usage: saver_monitors_e2e.sh CASE SAVER PROBE CAPTURE DETAIL
set -u
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../../harness/xvfb.sh"
# shellcheck source=tests/harness/xorg_dummy.sh
source "$(dirname "$0")/../../harness/xorg_dummy.sh"
# shellcheck source=tests/harness/probe_window.sh
source "$(dirname "$0")/../../harness/probe_window.sh"

saver_case_args "$@"

# Starts the module with the arguments given; sets SAVER_PID.
start_saver() {
    # The probe window's input (descriptor 7) stays the script's alone.
    "$SAVER" -detail "$DETAIL" "$@" 7>&- 2>"$X11_TEST_DIR/stderr" &
    SAVER_PID=$!
    track "$SAVER_PID"
    note_saver_start
}

# is_black WINDOW:GEOMETRY: that part of the window is black.
is_black() {
    "$PROBE" grab "$1" "$X11_TEST_DIR/part" || fail "cannot grab $1"
    local bytes
    bytes=$(($(stat -c %s "$X11_TEST_DIR/part") - 8))
    cmp -s <(tail -c "$bytes" "$X11_TEST_DIR/part") <(head -c "$bytes" /dev/zero) ||
        fail "$1 is not black"
}

# Ends the module with SIGTERM; it must end with exit code 0, having said nothing.
ends_on_sigterm() {
    kill -TERM "$SAVER_PID"
    wait_exit "$SAVER_PID" 2 || fail "the module still runs two seconds after SIGTERM"
    wait "$SAVER_PID" || fail "exit code $? after SIGTERM"
    [[ ! -s $X11_TEST_DIR/stderr ]] || fail "the module said: $(<"$X11_TEST_DIR/stderr")"
}

# The whole screen: a flight on each monitor, black under the smaller one; then the monitors
# change places, the screen keeping its size, and the flights follow.
case_root() {
    start_saver -root
    shows_frame "$SAVER_PID" "$DETAIL" root:800x600+0+0 cover 4
    shows_frame "$SAVER_PID" "$DETAIL" root:768x768+800+0 cover 3
    is_black root:800x168+0+600
    set_outputs 768x768+0+0 800x600+768+0
    sleep 0.5
    shows_frame "$SAVER_PID" "$DETAIL" root:768x768+0+0 cover 3
    shows_frame "$SAVER_PID" "$DETAIL" root:800x600+768+0 cover 4
    is_black root:800x168+768+600
    ends_on_sigterm
}

# -fit: on each monitor the largest factor that fits, on black.
case_fit() {
    start_saver -root -fit
    shows_frame "$SAVER_PID" "$DETAIL" root:800x600+0+0 fit 2
    shows_frame "$SAVER_PID" "$DETAIL" root:768x768+800+0 fit 3
    is_black root:800x168+0+600
    ends_on_sigterm
}

# Its own window, moved across the seam: each half holds a flight.
case_own_window() {
    start_saver
    local window
    window=$(wait_window flyover-saver)
    [[ -n $window ]] || fail "no window appeared: $(<"$X11_TEST_DIR/stderr")"
    shows_frame "$SAVER_PID" "$DETAIL" "$window" cover 2
    xdotool windowmove --sync "$window" 544 0 || fail "cannot move the window"
    sleep 0.5
    shows_frame "$SAVER_PID" "$DETAIL" "$window:256x512+0+0" cover 2
    shows_frame "$SAVER_PID" "$DETAIL" "$window:256x512+256+0" cover 2
    ends_on_sigterm
}

# A window handed over as a daemon hands its own, across the seam: its part on each monitor, in
# the window's coordinates.
case_window() {
    start_probe_window "$PROBE" 1200 500
    XSCREENSAVER_WINDOW=$WINDOW_ID start_saver
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID:800x500+0+0" cover 4
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID:400x500+800+0" cover 2
    ends_on_sigterm
    destroy_probe_window
}

if missing=$(xorg_dummy_missing); then
    echo "SKIPPED: $missing"
    exit 77
fi
start_xorg_dummy
set_outputs 800x600+0+0 768x768+800+0
"case_$CASE"
