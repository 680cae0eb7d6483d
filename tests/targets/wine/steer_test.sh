#!/bin/bash
# The Windows program steered under Wine on a private Xvfb screen: flown by held keys and ended
# by Escape, its record written, read by the native flyover-capture, and replayed to its end.
# Usage: steer_test.sh WIN32_DIR WORK_DIR FLYOVER-CAPTURE
set -euo pipefail

# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../../../tools/common/script_args.sh"
answer_help "$@"
[ $# -eq 3 ] || usage_error "expected 3 arguments, not $#"
# shellcheck source=tests/harness/wine_screen.sh
source "$(dirname "$0")/../../harness/wine_screen.sh"
win32_dir=$(cd "$1" && pwd)
work=$(mkdir -p "$2" && cd "$2" && pwd)
capture=$(realpath "$3")
exe=$win32_dir/bin/flyover.exe
prefix=$win32_dir/wineprefix-steer

[ -f "$exe" ] || fail "no $exe: build the Windows tree first"
rm -rf "${work:?}"/*
start_wine_screen "$prefix" 640x480
# The deposit walk's relief, named in the record by its digest.
head -c 65536 /dev/zero | tr '\0' '\001' >"$work/pic.raw"

# wait_end SECONDS WHAT: waits for the program to end and checks its exit code 0.
wait_end() {
    local status=0
    for _ in $(seq "$(($1 * 10))"); do
        kill -0 "$wine_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$wine_pid" 2>/dev/null && fail "still running $1 s after $2"
    wait "$wine_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status after $2"
    WINEPREFIX=$prefix wineserver -w
}

(cd "$work" && exec "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$exe" --steer --record out.flight) &
wine_pid=$!
track "$wine_pid"
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --classname flyover.exe 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$wine_pid" 2>/dev/null || fail "the program ended before showing a window"
    sleep 0.1
done
[ -n "$window" ] || fail "no window appeared within 30 s"
# NOTE: Wine sees only the keys that X delivers to one of its windows, so the pointer goes onto
# the window (the X focus follows the pointer without a window manager).
pointer_at 128 128
xdotool windowfocus "$window" 2>/dev/null || true
for _ in $(seq 50); do
    xprop -id "$window" _NET_WM_NAME | grep -q 'flyover — steering' && break
    sleep 0.1
done
xprop -id "$window" _NET_WM_NAME | grep -q 'flyover — steering' ||
    fail "the title is: $(xprop -id "$window" _NET_WM_NAME)"
xdotool keydown Right keydown Up sleep 1.5 keyup Up keyup Right
xdotool keydown Escape sleep 0.2 keyup Escape
wait_end 10 Escape
[ -s "$work/out.flight" ] || fail "no record was written"

# The record is the same file on every build: the native tool reads it and finds it steered.
(cd "$work" && "$capture" --replay out.flight --raw steered.raw) || fail "flyover-capture refused it"
frames=$(($(stat -c %s "$work/steered.raw") / 262144))
[ "$frames" -gt 20 ] || fail "the record holds only $frames frames"
(cd "$work" && "$capture" --frames "$frames" --raw automatic.raw) || fail "flyover-capture failed"
cmp -s "$work/steered.raw" "$work/automatic.raw" && fail "the record is the automatic flight"

(cd "$work" && exec "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$exe" --replay out.flight) &
wine_pid=$!
track "$wine_pid"
wait_end 60 "the record's end"
echo "PASS: $frames frames steered and replayed"
