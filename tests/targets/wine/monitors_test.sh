#!/bin/bash
# monitors_test.sh WIN32_DIR WORK_DIR: the Windows screensaver on two monitors under Wine: a
# private 1040x480 Xvfb screen split into a 640x480 monitor and a 400x300 one beside it, 90 pixels
# down (RandR monitors, which Wine sees through Xinerama).
#  - The window backend's own test of the full-screen window (win32_saver_test.exe): on each
#    monitor the frame scaled exactly and centred, covering it or fitted, black elsewhere.
#  - flyover.scr /s: one window over both monitors, a flight drawn on each, black above and below
#    the smaller one; a mouse button ends it with exit code 0.
set -euo pipefail

# shellcheck source=tests/harness/wine_screen.sh
source "$(dirname "$0")/../../harness/wine_screen.sh"
win32_dir=$(cd "$1" && pwd)
work=$(mkdir -p "$2" && cd "$2" && pwd)
# A prefix of its own: its desktop process binds to this test's X screen, and it is told to
# read the monitors from Xinerama.
prefix=$win32_dir/wineprefix-monitors

[ -f "$win32_dir/bin/flyover.scr" ] || fail "no $win32_dir/bin/flyover.scr: build the Windows tree first"
[ -f "$win32_dir/tests/display/win32_saver_test.exe" ] || fail "no win32_saver_test.exe: build the Windows tree first"
rm -rf "${work:?}"/*
start_wine_screen "$prefix" 1040x480
xrandr --setmonitor left 640/169x480/127+0+0 screen >/dev/null
xrandr --setmonitor right 400/106x300/79+640+90 none >/dev/null
# NOTE: Wine takes its monitors from RandR's CRTCs, of which Xvfb has one for the whole screen;
# told not to use RandR it asks Xinerama, which the server answers with the RandR monitors.
WINEPREFIX=$prefix WINEDEBUG=-all env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' \
    /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -w
# NOTE: no window manager: openbox keeps a full-screen window to one monitor (it has no
# _NET_WM_FULLSCREEN_MONITORS), where Windows spans the virtual screen.

echo "== win32_saver_test.exe on two monitors"
FLYOVER_EXPECTED_MONITORS=2 "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" \
    "$win32_dir/tests/display/win32_saver_test.exe" --gtest_brief=1 \
    --gtest_filter='*OneFrameOnEachMonitor*' || fail "win32_saver_test.exe failed"

# lit GEOMETRY: whether any pixel of the screen in GEOMETRY (WxH+X+Y) is other than black.
lit() {
    [ "$(import -window root -crop "$1" -depth 8 rgb:- | tr -d '\000' | head -c 1 | wc -c)" -ne 0 ]
}

echo "== flyover.scr /s on two monitors"
mkdir "$work/saver" "$work/cwd"
cp "$win32_dir/bin/flyover.scr" "$win32_dir/bin/pic.raw" "$work/saver/"
pointer_at 320 240
(cd "$work/cwd" && exec "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$work/saver/flyover.scr" /s) &
saver_pid=$!
track "$saver_pid"
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^flyover$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended before showing a window"
    sleep 0.1
done
[ -n "$window" ] || fail "no window within 30 s"
geometry=$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /Width/ {w = $2} /Height/ {h = $2} END {print x + 0 "," y + 0 " " w + 0 "x" h + 0}')
[ "$geometry" = "0,0 1040x480" ] || fail "the window is at $geometry"
shown=
for _ in $(seq 100); do
    lit 64x64+288+208 && lit 64x64+808+208 && shown=1 && break
    sleep 0.1
done
[ -n "$shown" ] || fail "no flight on both monitors within 10 s"
lit 400x90+640+0 && fail "the screen above the smaller monitor is not black"
lit 400x90+640+390 && fail "the screen below the smaller monitor is not black"
xdotool click 1
wait_exit "$saver_pid" 5 || fail "still running 5 s after a click"
status=0
wait "$saver_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
echo "PASS"
