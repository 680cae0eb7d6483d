#!/usr/bin/env bash
# End-to-end checks of the real program on a private Xvfb server.
# Usage: flyover_e2e.sh CASE PATH-TO-FLYOVER [RUNNER...]
# RUNNER, when given, is the command that runs the program (an emulator for another build's).
set -u
# shellcheck source=tests/x11/xvfb.sh
source "$(dirname "$0")/xvfb.sh"

CASE=$1
FLYOVER=$(realpath "$2")
RUNNER=("${@:3}")
WORK="$X11_TEST_DIR/work"
mkdir -p "$WORK"

# Starts the program in $WORK, its standard error in $X11_TEST_DIR/stderr; sets FLYOVER_PID.
start_flyover() {
    (cd "$WORK" && exec "${RUNNER[@]}" "$FLYOVER") 2>"$X11_TEST_DIR/stderr" &
    FLYOVER_PID=$!
    track "$FLYOVER_PID"
}

# Fails for a program window that did not appear, telling what became of the program.
no_window() {
    local state="is still running"
    kill -0 "$FLYOVER_PID" 2>/dev/null || state="has ended"
    fail "no window appeared; the program $state; stderr: $(<"$X11_TEST_DIR/stderr")"
}

# Presses Escape as a person does and checks that the program then ends within a second, with
# exit code 0.
escape_ends_flyover() {
    kill -0 "$FLYOVER_PID" 2>/dev/null || fail "the program ended before Escape"
    # NOTE: only the key's state at each poll counts, so a tap whose press and release both fall
    # while a frame is drawn is missed by design (and a slow build draws long frames); the key is
    # held for a fifth of a second, as a hand holds it.
    xdotool keydown Escape sleep 0.2 keyup Escape &
    track $!
    wait_exit "$FLYOVER_PID" 1 || fail "the program still runs a second after Escape"
    wait "$FLYOVER_PID"
    local code=$?
    [[ $code -eq 0 ]] || fail "exit code $code after Escape"
    [[ ! -s "$X11_TEST_DIR/stderr" ]] || fail "unexpected output: $(<"$X11_TEST_DIR/stderr")"
}

# Writes a detail image whose every byte is 1, which leaves the deposit walk's relief as it is.
write_relief_detail() {
    head -c 65536 /dev/zero | tr '\0' '\001' >"$WORK/pic.raw"
}

# Grabs what window $1 shows (inside any frame a window manager adds) as raw RGB bytes into $2.
grab_window() {
    import -window "$1" -depth 8 "rgb:$2" || fail "import failed"
}

# Prints "<pixels that are neither sky nor grey> <distinct colours>" for a raw RGB grab.
classify_grab() {
    od -An -v -tu1 -w3 "$1" | awk '
        { seen[$1 " " $2 " " $3] = 1 }
        !($1 == 119 && $2 == 85 && $3 == 221) && !($1 == $2 && $2 == $3) { ++odd }
        END { n = 0; for (c in seen) ++n; print odd + 0, n }'
}

# Skips the case (exit code 77) without openbox.
need_openbox() {
    command -v openbox >/dev/null || {
        echo "SKIP: openbox is not installed"
        exit 77
    }
}

# Starts openbox on the server and waits until it manages windows.
start_window_manager() {
    local i
    # The manager runs its start-up command once it is ready to manage windows.
    openbox --sm-disable --startup "touch $X11_TEST_DIR/openbox.ready" \
        >"$X11_TEST_DIR/openbox.log" 2>&1 &
    track $!
    for ((i = 0; i < 400; ++i)); do
        [[ -e "$X11_TEST_DIR/openbox.ready" ]] && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

# After a second the window shows a rendered landscape, sky and greys only, and it moves; then
# Escape ends the program.
check_flight() {
    local id odd colours
    write_relief_detail
    start_flyover
    id=$(wait_window flyover)
    [[ -n $id ]] || no_window
    sleep 1
    grab_window "$id" "$X11_TEST_DIR/first.rgb"
    read -r odd colours < <(classify_grab "$X11_TEST_DIR/first.rgb")
    ((odd == 0)) || fail "$odd pixels are neither sky nor grey"
    ((colours >= 3)) || fail "only $colours colours: no landscape drawn"
    sleep 0.5
    grab_window "$id" "$X11_TEST_DIR/second.rgb"
    read -r odd colours < <(classify_grab "$X11_TEST_DIR/second.rgb")
    ((odd == 0)) || fail "$odd pixels are neither sky nor grey later"
    ! cmp -s "$X11_TEST_DIR/first.rgb" "$X11_TEST_DIR/second.rgb" || fail "the image stands still"
    escape_ends_flyover
}

case "$CASE" in
pic_raw_created)
    # Started in an empty directory, it leaves exactly one empty "pic.raw" there.
    start_xvfb
    start_flyover
    [[ -n $(wait_window flyover) ]] || no_window
    escape_ends_flyover
    [[ $(ls -A "$WORK") == "pic.raw" ]] || fail "directory holds: $(ls -A "$WORK")"
    [[ -f "$WORK/pic.raw" && ! -s "$WORK/pic.raw" ]] || fail "pic.raw is not an empty file"
    ;;

pic_raw_kept)
    # An existing "pic.raw", longer than the image, is left byte for byte as it was.
    start_xvfb
    head -c 70000 /dev/urandom >"$WORK/pic.raw"
    cp "$WORK/pic.raw" "$X11_TEST_DIR/pic.raw.before"
    start_flyover
    [[ -n $(wait_window flyover) ]] || no_window
    sleep 0.3
    escape_ends_flyover
    cmp "$WORK/pic.raw" "$X11_TEST_DIR/pic.raw.before" || fail "pic.raw changed"
    ;;

window)
    # One unnamed window at (0, 0), outer size 256 x 256, asking for a border without a title and
    # for staying above.
    start_xvfb
    start_flyover
    id=$(wait_window flyover)
    [[ -n $id ]] || no_window
    info=$(xwininfo -id "$id")
    field() { awk -F: -v key="$1" '$1 ~ key { gsub(/ /, "", $2); print $2 }' <<<"$info"; }
    [[ $(field "Absolute upper-left X") == 0 && $(field "Absolute upper-left Y") == 0 ]] ||
        fail "window not at (0, 0): $info"
    border=$(field "Border width")
    (($(field "Width") + 2 * border == 256 && $(field "Height") + 2 * border == 256)) ||
        fail "outer size is not 256 x 256: $info"
    [[ $(field "Map State") == IsViewable ]] || fail "window not viewable"
    props=$(xprop -id "$id")
    grep -q '^_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE$' <<<"$props" || fail "no ABOVE state"
    # Motif hints: decorations given, being the border alone, so no title.
    grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x2, 0x0, 0x0$' <<<"$props" ||
        fail "Motif hints: $props"
    ! grep -q '^WM_NAME' <<<"$props" || fail "the window has a name"
    escape_ends_flyover
    ;;

window_managed)
    # Under a window manager: the frame's outer rectangle is 256 x 256 at (0, 0), with a border of
    # the same width on top as on the left (no title bar), and the window stays above a newer one.
    need_openbox
    start_xvfb
    start_window_manager
    start_flyover
    id=$(wait_window flyover)
    [[ -n $id ]] || no_window
    sleep 0.5
    frame=$(xwininfo -id "$id" -tree | awk '/Parent window id/ { print $4 }')
    read -r fx fy fw fh < <(xwininfo -id "$frame" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /Width/ { w = $2 } /Height/ { h = $2 } /Border width/ { b = $2 }
        END { print x + 0, y + 0, w + 2 * b, h + 2 * b }')
    [[ "$fx $fy $fw $fh" == "0 0 256 256" ]] || fail "frame is ${fw}x${fh} at ($fx, $fy)"
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,/ /g')
    ((top == left && left > 0)) || fail "frame extents $left $right $top $bottom: a title bar?"
    xmessage -geometry +0+0 "newer window" &
    track $!
    other=$(wait_window xmessage)
    [[ -n $other ]] || fail "no other window appeared"
    # The manager's stacking list, bottom first, once it holds the newer window.
    for ((i = 0; i < 200; ++i)); do
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
        grep -qw "$(printf '0x%x' "$other")" <<<"$stacking" && break
        sleep 0.05
    done
    ((i < 200)) || fail "the manager never listed the newer window"
    (($(awk '{ print $NF }' <<<"$stacking") == id)) || fail "a newer window is above the program's"
    escape_ends_flyover
    ;;

frames)
    start_xvfb
    check_flight
    ;;

frames_managed)
    # The same flight in a window that a window manager manages.
    need_openbox
    start_xvfb
    start_window_manager
    check_flight
    ;;

escape_other_focus)
    # Escape ends the program while another client's window has the keyboard focus.
    start_xvfb
    start_flyover
    [[ -n $(wait_window flyover) ]] || no_window
    xmessage -geometry +400+400 "focus" &
    track $!
    other=$(wait_window xmessage)
    [[ -n $other ]] || fail "no other window appeared"
    xdotool windowfocus --sync "$other" || fail "could not focus the other window"
    [[ $(xdotool getwindowfocus) == "$other" ]] || fail "focus is not on the other window"
    sleep 0.3
    escape_ends_flyover
    ;;

escape_held)
    # Escape already down at start: the program shows its window and ends in the first pass.
    start_xvfb
    # NOTE: the server lets go of a client's synthetic key presses when that client disconnects,
    # so xdotool stays connected while the key is to be held.
    xdotool keydown Escape sleep 20 keyup Escape &
    track $!
    sleep 0.5
    start_flyover
    wait_exit "$FLYOVER_PID" 10 || fail "the program runs on with Escape held"
    wait "$FLYOVER_PID"
    code=$?
    [[ $code -eq 0 ]] || fail "exit code $code"
    [[ -f "$WORK/pic.raw" ]] || fail "start-up did not run"
    ;;

no_display)
    # Without a display to open: one line on standard error and exit code 1, never a hang.
    for display in unset ":$((RANDOM % 1000 + 5000))"; do
        if [[ $display == unset ]]; then
            (cd "$WORK" && exec env -u DISPLAY "$FLYOVER") >"$X11_TEST_DIR/stdout" \
                2>"$X11_TEST_DIR/stderr" &
        else
            [[ ! -e /tmp/.X11-unix/X${display#:} ]] || continue
            (cd "$WORK" && DISPLAY=$display exec "$FLYOVER") >"$X11_TEST_DIR/stdout" \
                2>"$X11_TEST_DIR/stderr" &
        fi
        pid=$!
        track "$pid"
        wait_exit "$pid" 10 || fail "DISPLAY $display: the program hangs"
        wait "$pid"
        code=$?
        [[ $code -eq 1 ]] || fail "DISPLAY $display: exit code $code"
        [[ $(wc -l <"$X11_TEST_DIR/stderr") -eq 1 ]] ||
            fail "DISPLAY $display: stderr is not one line: $(<"$X11_TEST_DIR/stderr")"
        [[ ! -s "$X11_TEST_DIR/stdout" ]] || fail "DISPLAY $display: output on stdout"
        echo "DISPLAY $display: $(<"$X11_TEST_DIR/stderr")"
    done
    ;;

*)
    fail "unknown case $CASE"
    ;;
esac
echo "PASS: $CASE"
