#!/bin/bash
# saver_test.sh WIN32_DIR WORK_DIR CAPTURE PROBE: runs the Windows screensaver flyover.scr under Wine on
# a private 640x480 Xvfb screen under openbox, in every form Windows starts it with, from an empty
# working directory; no file appears anywhere. First the window backend's own tests
# (win32_saver_test.exe) run on that screen.
#  - Full screen ("/s", "-s", "/S", "-S"): it covers the screen, topmost, with the frame scaled by
#    3 and centred (each 3x3 block one colour, equal to a frame that CAPTURE draws over the
#    "pic.raw" beside the .scr, or over the built-in terrain without one, as the screen probe PROBE
#    of the X11 tests finds); a move of 2 pixels leaves
#    it running, and a larger move, a key, a mouse button, the wheel or WM_CLOSE ends it with exit
#    code 0.
#  - Preview ("/p HWND", "/p:HWND", in a window that saver_host.exe makes): a child window fills
#    that window and follows its size, and destroying the window ends the saver with code 0, as
#    does the host's process being killed.
#  - Settings ("/c", "/c:HWND", nothing): the settings dialog, closed with Return (OK), then code
#    0. Driven by keys, OK writes the whole frame and a detail image picked with the file picker
#    to HKCU\Software\flyover, Cancel nothing; /s then shows that image fitted (factor 1), and with a detail image that
#    cannot be read and cover again, the "pic.raw" beside it. A terrain and a palette picked
#    from the dialog's lists are kept too, and /s flies that terrain in place of the detail image,
#    coloured in that palette.
#  - An unknown form ends with code 2.
set -euo pipefail

# shellcheck source=tests/harness/wine_screen.sh
source "$(dirname "$0")/../../harness/wine_screen.sh"
win32_dir=$(cd "$1" && pwd)
work=$(mkdir -p "$2" && cd "$2" && pwd)
host=$win32_dir/tests/harness/saver_host.exe
# A prefix of its own: its desktop process binds to this test's X screen.
prefix=$win32_dir/wineprefix-saver

# shellcheck source=tests/harness/probe_window.sh
source "$WINE_SCREEN_DIR/probe_window.sh"
use_frame_check "$(readlink -f "$4")" "$(readlink -f "$3")"

[ -f "$win32_dir/bin/flyover.scr" ] || fail "no $win32_dir/bin/flyover.scr: build the Windows tree first"
[ -f "$host" ] || fail "no $host: build the Windows tree first"
[ -f "$win32_dir/tests/display/win32_saver_test.exe" ] || fail "no win32_saver_test.exe: build the Windows tree first"
rm -rf "${work:?}"/*
start_wine_screen "$prefix" 640x480
# settings_reg ARGS...: "wine reg ARGS..." in the test's prefix, quietly.
settings_reg() {
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg "$@" 2>/dev/null | tr -d '\r'
}
# The settings a run before may have left.
settings_reg delete 'HKCU\Software\flyover' /f >/dev/null || true
# NOTE: without a window manager Wine waits 2 s for each window it hides to be withdrawn.
start_wm openbox

# The saver with the shipped detail file beside it, and one alone; both started from an empty
# working directory, as Windows starts them from its system folder.
mkdir "$work/saver" "$work/bare" "$work/cwd"
cp "$win32_dir/bin/flyover.scr" "$win32_dir/bin/pic.raw" "$work/saver/"
cp "$win32_dir/bin/flyover.scr" "$work/bare/"

# launch FOLDER ARGS...: starts FOLDER/flyover.scr with ARGS in the background.
launch() {
    local folder=$1
    shift
    echo "== flyover.scr $*"
    note_saver_start
    (cd "$work/cwd" && exec "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$folder/flyover.scr" "$@") &
    saver_pid=$!
    track "$saver_pid"
}

# expect_exit CODE SECONDS: the saver ends within SECONDS with exit code CODE.
expect_exit() {
    wait_exit "$saver_pid" "$2" || fail "still running $2 s later"
    local status=0
    wait "$saver_pid" || status=$?
    saver_pid=
    [ "$status" -eq "$1" ] || fail "exit code $status, expected $1"
    echo "ended with exit code $status"
}

# await WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds, for up to 30 s, while the
# saver runs.
await() {
    local what=$1
    shift
    for _ in $(seq 300); do
        "$@" && return
        if ! kill -0 "$saver_pid" 2>/dev/null; then
            local status=0
            wait "$saver_pid" || status=$?
            fail "the saver ended before $what, with exit code $status"
        fi
        sleep 0.1
    done
    fail "$what: not within 30 s"
}

# The id of a visible window titled "flyover", when there is one.
titled_window() {
    xdotool search --onlyvisible --name '^flyover$' 2>/dev/null | head -n 1 | grep .
}

# saver_window: the id of the saver's window, or of its message box.
saver_window() {
    await "showing a window" titled_window
}

# box ID: the window's "X Y WIDTH HEIGHT" on the screen.
box() {
    xwininfo -id "$1" |
        awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
                 /Width/ {w = $2} /Height/ {h = $2} END {print x + 0, y + 0, w + 0, h + 0}'
}

# geometry ID: the window's place and size as "X,Y WxH".
geometry() {
    local x y w h
    read -r x y w h < <(box "$1")
    echo "$x,$y ${w}x$h"
}

# lit GEOMETRY: whether any pixel of the screen in GEOMETRY (WxH+X+Y) is other than black.
lit() {
    [ "$(import -window root -crop "$1" -depth 8 rgb:- | tr -d '\000' | head -c 1 | wc -c)" -ne 0 ]
}

# shown GEOMETRY: waits until the saver has drawn something other than black in GEOMETRY.
shown() {
    await "drawing in $1" lit "$1"
}

# --- The window backend's own tests, inside one process.
"$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$win32_dir/tests/display/win32_saver_test.exe" --gtest_brief=1 ||
    fail "win32_saver_test.exe failed"

# --- Full screen.
# The pointer is put in its place before each saver starts, so that the place the saver's window
# sees at its first mouse move is that one.
# Cover: 640x480 takes the factor 3 (768x768), centred at (-64, -144).
pointer_at 320 240
launch "$work/saver" /s
window=$(saver_window)
[ "$(geometry "$window")" = "0,0 640x480" ] || fail "the window is at $(geometry "$window")"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not topmost"
shows_frame "$saver_pid" "$work/saver/pic.raw" root cover 3
xdotool mousemove --sync 322 238
sleep 0.5
kill -0 "$saver_pid" 2>/dev/null || fail "a move of 2 pixels ended the saver"
xdotool mousemove --sync 380 300
expect_exit 0 5

# The other ends, each with another of the forms.
end_by() {
    local form=$1
    shift
    pointer_at 320 240
    launch "$work/saver" "$form"
    saver_window >/dev/null
    shown 64x64+288+208
    "$@"
    expect_exit 0 5
}
# Without a pic.raw beside it, the flight is over the built-in terrain, the shipped pic.raw's
# bytes; a key ends it.
: >"$work/empty.raw"
pointer_at 320 240
launch "$work/bare" -s
window=$(saver_window)
shows_frame "$saver_pid" "$win32_dir/bin/pic.raw" root cover 3
# NOTE: the window manager leaves the keyboard focus where it was; Windows gives it to the saver.
# Wine may replace the X window behind a Windows one, so the saver's is looked up afresh, and
# again should it be gone before it takes the focus.
press_key_in_saver() {
    local tries
    for tries in 1 2 3 4 5; do
        window=$(saver_window)
        if xdotool windowfocus "$window" 2>/dev/null; then
            xdotool key a
            return
        fi
        echo "the saver's window $window went away before it took the focus (try $tries)"
        sleep 0.2
    done
    fail "the saver's window never took the focus"
}
press_key_in_saver
expect_exit 0 5
end_by /S xdotool click 1
end_by /s xdotool click 4
end_by -S "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$host" close "flyover saver"

# --- Preview: 300x200 takes the factor 2 (512x512), centred at (-106, -156).
# preview_host: starts saver_host.exe's window and sets preview to its handle.
preview_host() {
    coproc HOST { exec "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$host" preview 300 200; }
    # shellcheck disable=SC2153 # set by coproc
    host_pid=$HOST_PID
    track "$host_pid"
    read -r -t 30 preview <&"${HOST[0]}" || fail "saver_host.exe made no window"
    preview=${preview%$'\r'}
    echo "preview window $preview"
}

# destroy_host: has saver_host.exe destroy its window, then the saver ends with code 0.
destroy_host() {
    echo >&"${HOST[1]}"
    read -r -t 10 _ <&"${HOST[0]}" || fail "saver_host.exe did not destroy its window"
    expect_exit 0 5
    wait "$host_pid" || fail "saver_host.exe failed"
    host_pid=
}

# child_is TEXT: whether saver_host.exe reports its window's first child as TEXT.
child_is() {
    local line
    echo child >&"${HOST[1]}"
    read -r -t 10 line <&"${HOST[0]}" || fail "saver_host.exe did not answer"
    [ "${line%$'\r'}" = "$1" ]
}

# NOTE: Wine draws nothing that a program draws into a child of another process's window (its
# drawing goes to no surface), so the preview's pixels cannot be seen here; the child window,
# its size, its following the preview's size and the end are checked, and the frames' pixels
# full screen.
preview_host
launch "$work/bare" /p "$preview"
await "a child window in the preview" child_is "flyover saver 300x200"
echo "360 240" >&"${HOST[1]}"
await "the child following the preview's size" child_is "flyover saver 360x240"
destroy_host

preview_host
launch "$work/bare" "/p:$preview"
await "a child window in the preview" child_is "flyover saver 300x200"
destroy_host

# A host killed outright never destroys its window itself: the window goes with its process,
# and the saver, in another process, sees that and ends.
preview_host
launch "$work/bare" /p "$preview"
await "a child window in the preview" child_is "flyover saver 300x200"
kill -KILL "$host_pid"
wait "$host_pid" 2>/dev/null || true
host_pid=
expect_exit 0 20

# --- Settings: the dialog, and the saver ends with code 0 once it is closed.
settings() {
    launch "$work/saver" "$@"
    local message x y w h
    message=$(saver_window)
    echo "settings dialog at $(geometry "$message")"
    read -r x y w h < <(box "$message")
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    xdotool windowfocus "$message" 2>/dev/null || true
    xdotool key Return
    expect_exit 0 10
}
settings /c
settings
preview_host
settings "/c:$preview"
destroy_host_quietly() {
    echo >&"${HOST[1]}"
    wait "$host_pid" || fail "saver_host.exe failed"
    host_pid=
}
destroy_host_quietly

# The id of the visible file picker, when there is one.
file_picker() {
    xdotool search --onlyvisible --name '^Detail image$' 2>/dev/null | head -n 1 | grep .
}
# has_focus ID: whether window ID has the keyboard focus; if not, it is given it.
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return
    xdotool windowfocus "$1" 2>/dev/null
    return 1
}
# focus WINDOW_ID: waits until the window has the keyboard focus, so that the keys sent next
# reach it (the window manager may not have given it yet).
focus() {
    await "the keyboard focus on $1" has_focus "$1"
}
# The dialog driven by keys: the focus starts on the whole frame's box; Browse... opens the file
# picker, whose choice fills the detail image's field. OK keeps both, Cancel neither.
detail_path='Z:'${work//\//\\}'\empty.raw'
launch "$work/saver" /c
dialog=$(saver_window)
focus "$dialog"
xdotool key space alt+b
focus "$(await "the file picker" file_picker)"
xdotool type "$detail_path"
xdotool key Return
await "the file picker closing" eval '! file_picker >/dev/null'
focus "$dialog"
xdotool key Return
expect_exit 0 10
launch "$work/saver" /c
focus "$(saver_window)"
xdotool key space Escape
expect_exit 0 10
query=$(settings_reg query 'HKCU\Software\flyover')
echo "$query"
grep -qE '^ +Fit +REG_DWORD +0x1$' <<<"$query" || fail "the dialog did not keep the whole frame"
grep -qxF "    Detail    REG_SZ    $detail_path" <<<"$query" ||
    fail "the dialog did not keep the detail image"

# /s and /p read them: the all-zero image of empty.raw, fitted by 1 on the 640x480 screen.
pointer_at 320 240
launch "$work/saver" /s
saver_window >/dev/null
shows_frame "$saver_pid" "$work/empty.raw" root fit 1
xdotool mousemove --sync 380 300
expect_exit 0 5
# A detail image that cannot be read gives way to the one beside the saver.
settings_reg add 'HKCU\Software\flyover' /v Detail /t REG_SZ /d "$detail_path.missing" /f >/dev/null
settings_reg add 'HKCU\Software\flyover' /v Fit /t REG_DWORD /d 0 /f >/dev/null
pointer_at 320 240
launch "$work/saver" /s
saver_window >/dev/null
shows_frame "$saver_pid" "$work/saver/pic.raw" root cover 3
xdotool mousemove --sync 380 300
expect_exit 0 5

# The lists driven by keys: a letter picks the first name it begins, islands and then dusk, a
# palette other than the islands' own. /s flies them in place of the detail image still named.
launch "$work/saver" /c
focus "$(saver_window)"
xdotool key alt+t i alt+p d Return
expect_exit 0 10
query=$(settings_reg query 'HKCU\Software\flyover')
echo "$query"
grep -qxF "    Terrain    REG_SZ    islands" <<<"$query" || fail "the dialog did not keep the terrain"
grep -qxF "    Palette    REG_SZ    dusk" <<<"$query" || fail "the dialog did not keep the palette"
pointer_at 320 240
launch "$work/saver" /s
saver_window >/dev/null
shows_frame "$saver_pid" terrain:islands:dusk root cover 3
xdotool mousemove --sync 380 300
expect_exit 0 5

# --- No such form.
launch "$work/saver" /x
expect_exit 2 10

[ -z "$(ls -A "$work/cwd")" ] || fail "files appeared in the working directory: $(ls -A "$work/cwd")"
[ "$(cd "$work/saver" && find . | sort | tr '\n' ' ')" = ". ./flyover.scr ./pic.raw " ] ||
    fail "files appeared beside the saver"
[ "$(cd "$work/bare" && find . | sort | tr '\n' ' ')" = ". ./flyover.scr " ] ||
    fail "files appeared beside the saver"
echo "PASS"
