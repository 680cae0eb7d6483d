#!/usr/bin/env bash
# The steered program on a private Xvfb server: flown by held keys, its record replayed.
# Usage: steer_e2e.sh CASE PATH-TO-FLYOVER PATH-TO-FLYOVER-CAPTURE
# CASE is one of:
#   escape  keys held in the window, Escape: the record is written, flyover-capture renders it
#           and flyover --replay plays it to its end
#   signal  the program stopped and its window grabbed, then SIGTERM: the record is written, and
#           each row the window last showed is, bit for bit, that row of one of its last two frames
set -u
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../../../tools/common/script_args.sh"
answer_help "$@"
[[ $# -eq 3 ]] || usage_error "expected 3 arguments, not $#"
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../../harness/xvfb.sh"

CASE=$1
FLYOVER=$(realpath "$2")
CAPTURE=$(realpath "$3")
WORK="$X11_TEST_DIR/work"
RECORD="$WORK/out.flight"
FRAME_BYTES=$((256 * 256 * 4))
mkdir -p "$WORK"

# A detail image whose every byte is 1: the deposit walk's relief, by its digest in the record.
head -c 65536 /dev/zero | tr '\0' '\001' >"$WORK/pic.raw"

# Starts the steered, recorded program in $WORK and waits for its window; sets FLYOVER_PID, WINDOW.
start_steered() {
    (cd "$WORK" && exec "$FLYOVER" --steer --record "$RECORD") 2>"$X11_TEST_DIR/stderr" &
    FLYOVER_PID=$!
    track "$FLYOVER_PID"
    WINDOW=$(wait_window flyover)
    [[ -n $WINDOW ]] || fail "no window appeared; stderr: $(<"$X11_TEST_DIR/stderr")"
    local i
    for ((i = 0; i < 100; ++i)); do
        xprop -id "$WINDOW" _NET_WM_NAME | grep -q 'flyover — steering' && break
        sleep 0.05
    done
    ((i < 100)) || fail "the title is: $(xprop -id "$WINDOW" _NET_WM_NAME)"
    xdotool windowfocus --sync "$WINDOW" || fail "the window took no focus"
}

# Holds keys as a pilot does: a climbing right turn with the view raised, faster twice, then a
# left turn, for about two seconds in all.
fly_by_keys() {
    xdotool keydown Right keydown Up keydown Prior sleep 0.8 \
        key --delay 150 plus plus keyup Up keyup Prior sleep 0.3 keyup Right \
        keydown a sleep 0.5 keyup a || fail "xdotool could not type"
}

# Waits up to $2 seconds for the program to end, and checks its exit code 0 and its silence.
ended_with_0() {
    wait_exit "$FLYOVER_PID" "$2" || fail "the program still runs $2 s after $1"
    wait "$FLYOVER_PID"
    local code=$?
    [[ $code -eq 0 ]] || fail "exit code $code after $1: $(<"$X11_TEST_DIR/stderr")"
    [[ ! -s "$X11_TEST_DIR/stderr" ]] || fail "unexpected output: $(<"$X11_TEST_DIR/stderr")"
    [[ -s $RECORD ]] || fail "no record after $1"
}

# Renders the record's frames with flyover-capture into $X11_TEST_DIR/replay.raw; prints the
# number of frames.
render_record() {
    (cd "$WORK" && "$CAPTURE" --replay "$RECORD" --raw "$X11_TEST_DIR/replay.raw") ||
        fail "flyover-capture --replay failed"
    echo $(($(stat -c %s "$X11_TEST_DIR/replay.raw") / FRAME_BYTES))
}

# Prints frame $1 (from 1) of the rendered record as RGB bytes, top row first, as a grab has them.
record_frame_rgb() {
    tail -c +$((($1 - 1) * FRAME_BYTES + 1)) "$X11_TEST_DIR/replay.raw" | head -c "$FRAME_BYTES" |
        convert -size 256x256 -depth 8 bgra:- -alpha off -flip rgb:-
}

# Prints RGB bytes from standard input as one line of hex a row of 256 pixels.
rows() {
    od -An -v -tx1 -w768
}

case "$CASE" in
escape)
    start_xvfb
    start_steered
    fly_by_keys
    xdotool keydown Escape sleep 0.2 keyup Escape
    ended_with_0 Escape 2
    frames=$(render_record)
    # A flight of about two seconds, 50 frames a second on an idle machine; the keys steered it.
    ((frames > 30)) || fail "the record holds only $frames frames"
    cmp -s <(record_frame_rgb 1) <(record_frame_rgb "$frames") && fail "the flight stood still"
    (cd "$WORK" && "$CAPTURE" --raw "$X11_TEST_DIR/automatic.raw" --frames "$frames") ||
        fail "flyover-capture failed"
    cmp -s "$X11_TEST_DIR/automatic.raw" "$X11_TEST_DIR/replay.raw" &&
        fail "the record is the automatic flight"
    # The replay plays the record in the window to its end, about as long as the flight.
    started=$(date +%s%N)
    (cd "$WORK" && exec "$FLYOVER" --replay "$RECORD") 2>"$X11_TEST_DIR/stderr" &
    FLYOVER_PID=$!
    track "$FLYOVER_PID"
    ended_with_0 "the record's end" 30
    ms=$((($(date +%s%N) - started) / 1000000))
    ((ms >= frames * 20)) || fail "the replay of $frames frames took only $ms ms"
    # A file that is no record: one line, exit code 2, no window.
    (cd "$WORK" && exec "$FLYOVER" --replay pic.raw) 2>"$X11_TEST_DIR/stderr"
    code=$?
    [[ $code -eq 2 ]] || fail "a replay of pic.raw: exit code $code"
    [[ $(<"$X11_TEST_DIR/stderr") == "flyover: pic.raw is not a flight record" ]] ||
        fail "a replay of pic.raw said: $(<"$X11_TEST_DIR/stderr")"
    ;;

signal)
    start_xvfb
    start_steered
    fly_by_keys
    kill -STOP "$FLYOVER_PID"
    import -window "$WINDOW" -depth 8 "rgb:$X11_TEST_DIR/shown.rgb" || fail "import failed"
    # Stopped between a frame's drawing and its presentation, or during it, it presents that frame
    # on the way out.
    kill -TERM "$FLYOVER_PID"
    kill -CONT "$FLYOVER_PID"
    ended_with_0 SIGTERM 2
    frames=$(render_record)
    ((frames > 30)) || fail "the record holds only $frames frames"
    # Each row the window showed is that row of one of the two, whole frames but for one caught
    # while it was being presented.
    paste -d '|' <(rows <"$X11_TEST_DIR/shown.rgb") <(record_frame_rgb "$frames" | rows) \
        <(record_frame_rgb $((frames - 1)) | rows) |
        awk -F '|' '$1 != $2 && $1 != $3 { ++odd } END { exit odd > 0 || NR != 256 }' ||
        fail "the window last showed neither of the record's last two frames"
    ;;

*)
    usage_error "unknown case $CASE"
    ;;
esac
echo "PASS: $CASE"
