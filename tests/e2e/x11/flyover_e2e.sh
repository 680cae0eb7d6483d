#!/usr/bin/env bash
# End-to-end checks of the real program on a private Xvfb server.
# Usage: flyover_e2e.sh CASE PATH-TO-FLYOVER [WINDOW-MANAGER]
# FLYOVER_RUNNER, when set, is the command that runs the program (an emulator for another
# build's); WINDOW-MANAGER names the manager of the managed cases (default openbox).
set -u
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../../harness/xvfb.sh"

CASE=$1
FLYOVER=$(realpath "$2")
WM=${3:-openbox}
read -r -a RUNNER <<<"${FLYOVER_RUNNER:-}"
WORK="$X11_TEST_DIR/work"
mkdir -p "$WORK"

# Starts the program in $WORK, its standard error in $X11_TEST_DIR/stderr; sets FLYOVER_PID.
start_flyover() {
    (cd "$WORK" && exec "${RUNNER[@]}" "$FLYOVER") 2>"$X11_TEST_DIR/stderr" &
    FLYOVER_PID=$!
    track "$FLYOVER_PID"
}

# Runs, from then on, a copy of the program with no terrain beside it (the build puts pic.raw
# beside the program, and the program flies that where the working directory has none); skips
# the case where the terrain is installed, as the program would fly that.
use_program_alone() {
    if [[ -e /usr/share/flyover/pic.raw ]]; then
        echo "SKIP: /usr/share/flyover/pic.raw is installed"
        exit 77
    fi
    mkdir -p "$X11_TEST_DIR/alone"
    cp "$FLYOVER" "$X11_TEST_DIR/alone/flyover"
    FLYOVER=$X11_TEST_DIR/alone/flyover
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
    ends_with_code_0 Escape
}

# Checks that the program ends within a second of $1, with exit code 0 and nothing said.
ends_with_code_0() {
    wait_exit "$FLYOVER_PID" 1 || fail "the program still runs a second after $1"
    wait "$FLYOVER_PID"
    local code=$?
    [[ $code -eq 0 ]] || fail "exit code $code after $1"
    [[ ! -s "$X11_TEST_DIR/stderr" ]] || fail "unexpected output: $(<"$X11_TEST_DIR/stderr")"
}

# Waits for window $1, $2 ("framed" by a manager or "alone"), to have an outer rectangle of
# 256 x 256 at (0, 0), and checks that it keeps it; $3 names the situation in a failure.
wait_placed() {
    local i state
    for ((i = 0; i < 100; ++i)); do
        read -r frame rect < <(frame_rectangle "$1")
        state=framed
        [[ $frame != "$1" ]] || state=alone
        [[ $state == "$2" && $rect == "0 0 256 256" ]] && break
        sleep 0.05
    done
    [[ $state == "$2" ]] || fail "$3: the window is $state"
    [[ $rect == "0 0 256 256" ]] || fail "$3: the frame is $rect (x y width height)"
    sleep 0.5
    read -r frame rect < <(frame_rectangle "$1")
    [[ $rect == "0 0 256 256" ]] || fail "$3: the frame moved on to $rect"
}

# Prints "x y" of the outer top-left corner of window $1 on the screen.
absolute_corner() {
    xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        END { print x + 0, y + 0 }'
}

# Prints the outermost window that holds window $1 (a manager's frame, or $1 itself) and that
# window's outer rectangle, X border included: "frame x y width height".
frame_rectangle() {
    local window=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    while parent=$(xwininfo -id "$window" -tree | awk '/Parent window id/ { print $4 }') &&
        [[ -n $parent && $parent != "$root" ]]; do
        window=$parent
    done
    xwininfo -id "$window" | awk -F: -v id="$window" '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /Width/ { w = $2 } /Height/ { h = $2 } /Border width/ { b = $2 }
        END { print id, x + 0, y + 0, w + 2 * b, h + 2 * b }'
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

# Skips the case (exit code 77) when one of the programs named is not installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || {
            echo "SKIP: $tool is not installed"
            exit 77
        }
    done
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
    # Started in an empty directory with no terrain of its own at hand, it leaves exactly one
    # empty "pic.raw" there.
    use_program_alone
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
    # One window titled flyover at (0, 0), outer size 256 x 256, asking for a border without a
    # title bar and for staying above.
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
    # The title in both encodings (the taskbars' and pagers' UTF-8 one first), and the class.
    for line in '_NET_WM_NAME(UTF8_STRING) = "flyover"' 'WM_NAME(STRING) = "flyover"' \
        'WM_ICON_NAME(STRING) = "flyover"' 'WM_CLASS(STRING) = "flyover", "Flyover"'; do
        grep -qxF "$line" <<<"$props" || fail "no $line: $props"
    done
    escape_ends_flyover
    ;;

managed)
    # Under window manager $WM: the frame's outer rectangle settles at 256 x 256 at (0, 0) and
    # stays there, with a border as wide on top as on the left (no title bar); the window stays
    # above a newer one; closing it through the manager ends the program as Escape does.
    wm=$WM
    need "$wm" wmctrl
    start_xvfb
    start_wm "$wm"
    start_flyover
    id=$(wait_window flyover)
    [[ -n $id ]] || no_window
    wait_placed "$id" framed "$wm"
    read -r wx wy < <(absolute_corner "$id")
    read -r fx fy < <(absolute_corner "$frame")
    ((wy - fy == wx - fx && wx - fx >= 0)) ||
        fail "$wm: the window lies at ($((wx - fx)), $((wy - fy))) in its frame: a title bar?"
    xmessage -geometry +0+0 "newer window" &
    track $!
    other=$(wait_window xmessage)
    [[ -n $other ]] || fail "no other window appeared"
    # NOTE: some managers keep _NET_CLIENT_LIST_STACKING apart from the real order, so the
    # server's own stacking of the frames is read: xwininfo lists the root's children top first.
    for ((i = 0; i < 100; ++i)); do
        read -r other_frame _ < <(frame_rectangle "$other")
        [[ $other_frame != "$other" ]] && break
        sleep 0.05
    done
    [[ $other_frame != "$other" ]] || fail "$wm never framed the newer window"
    sleep 0.3
    order=$(xwininfo -root -children | awk -v a="$frame" -v b="$other_frame" '
        $1 == a || $1 == b { printf "%s ", ($1 == a ? "program" : "newer") }')
    [[ $order == "program newer " ]] || fail "$wm stacks top first: $order"
    # A size the user gives the window is kept.
    wmctrl -i -r "$id" -e 0,-1,-1,200,180 || fail "wmctrl could not resize the window"
    sleep 0.5
    size=$(xwininfo -id "$id" | awk -F: '/Width/ { w = $2 } /Height/ { h = $2 } END { print w + 0, h + 0 }')
    [[ $size == "200 180" ]] || fail "$wm: the window is $size after the user made it 200 180"
    wmctrl -i -c "$id" || fail "wmctrl could not close the window"
    ends_with_code_0 "closing the window"
    ;;

manager_comes_and_goes)
    # A manager that starts after the program frames its window, which then shrinks so that the
    # frame is 256 x 256 at (0, 0); once the manager has gone, the window alone is that again.
    need openbox
    start_xvfb
    start_flyover
    id=$(wait_window flyover)
    [[ -n $id ]] || no_window
    wait_placed "$id" alone "no manager"
    start_wm openbox
    wait_placed "$id" framed "openbox started later"
    kill "$WM_PID"
    wait_placed "$id" alone "openbox gone"
    escape_ends_flyover
    ;;

connection_lost)
    # The connection to the X server goes, because the server ends or because the server cuts
    # the program off (a manager's forced close): it ends at once, quietly, with code 0.
    for way in server_ends client_killed; do
        start_xvfb
        start_flyover
        id=$(wait_window flyover)
        [[ -n $id ]] || no_window
        sleep 0.3
        if [[ $way == server_ends ]]; then
            kill "$XVFB_PID"
        else
            xdotool windowkill "$id" || fail "xdotool could not cut the program off"
        fi
        ends_with_code_0 "$way"
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    done
    ;;

frames)
    start_xvfb
    check_flight
    ;;

frames_managed)
    # The same flight in a window that a window manager manages.
    need "$WM"
    start_xvfb
    start_wm "$WM"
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
    use_program_alone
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
