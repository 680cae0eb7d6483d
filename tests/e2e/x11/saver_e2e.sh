#!/usr/bin/env bash
# End-to-end checks of the screensaver module on a private Xvfb server: what it draws is checked
# pixel by pixel against a frame of flyover-capture.
# Usage: saver_e2e.sh CASE SAVER PROBE CAPTURE DETAIL
set -u
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../../harness/xvfb.sh"
# shellcheck source=tests/harness/probe_window.sh
source "$(dirname "$0")/../../harness/probe_window.sh"
# shellcheck source=tests/harness/saver_daemon.sh
source "$(dirname "$0")/../../harness/saver_daemon.sh"

saver_case_args "$@"
WORK="$X11_TEST_DIR/work"
mkdir -p "$WORK"

# The command, if any, that the module runs under.
SAVER_RUNNER=()

# Starts the module with the arguments given, in the empty $WORK; sets SAVER_PID.
start_saver() {
    # The probe window's input (descriptor 7) stays the script's alone.
    (cd "$WORK" && exec "${SAVER_RUNNER[@]}" "$SAVER" "$@" 7>&-) >"$X11_TEST_DIR/stdout" 2>"$X11_TEST_DIR/stderr" &
    SAVER_PID=$!
    track "$SAVER_PID"
    note_saver_start
}

# Checks that the module ends within a second of $1, with exit code 0, having said nothing and
# left no file behind.
ends_with_code_0() {
    wait_exit "$SAVER_PID" 1 || fail "the module still runs a second after $1"
    wait "$SAVER_PID"
    local code=$?
    [[ $code -eq 0 ]] || fail "exit code $code after $1; stderr: $(<"$X11_TEST_DIR/stderr")"
    [[ ! -s "$X11_TEST_DIR/stdout" && ! -s "$X11_TEST_DIR/stderr" ]] ||
        fail "unexpected output: $(cat "$X11_TEST_DIR/stdout" "$X11_TEST_DIR/stderr")"
    [[ -z $(ls -A "$WORK") ]] || fail "files left in the working directory: $(ls -A "$WORK")"
}

# Runs the real daemon as an unprivileged user, has it blank the screen, checks the screen and
# has the daemon end the module again.
case_daemon() {
    local missing
    if missing=$(saver_daemon_missing); then
        echo "SKIPPED: $missing"
        exit 77
    fi
    start_saver_daemon "$SAVER" "$DETAIL" -root
    note_saver_start
    activate_saver_daemon
    shows_frame "$SAVER_DAEMON_MODULE" "$DETAIL" root cover 4
    # While the module draws, the daemon's window keeps no backing store, which would have the
    # server draw every frame twice.
    local window
    window=$(tr '\0' '\n' <"/proc/$SAVER_DAEMON_MODULE/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
    xwininfo -id "$window" | grep -q 'Backing Store State: NotUseful' ||
        fail "the daemon's window keeps its backing store: $(xwininfo -id "$window")"
    deactivate_saver_daemon
}

# Its own window, when it is given none.
case_own_window() {
    start_saver -detail "$DETAIL"
    local window
    window=$(wait_window flyover-saver)
    [[ -n $window ]] || fail "no window appeared: $(<"$X11_TEST_DIR/stderr")"
    xprop -id "$window" _NET_WM_NAME | grep -qxF '_NET_WM_NAME(UTF8_STRING) = "flyover"' ||
        fail "the window is not titled flyover: $(xprop -id "$window")"
    shows_frame "$SAVER_PID" "$DETAIL" "$window" cover 2
    kill -INT "$SAVER_PID"
    ends_with_code_0 SIGINT
}

# A window smaller than the frame, then larger, then taller alone, then gone;
# XSCREENSAVER_WINDOW names it.
case_window() {
    start_probe_window "$PROBE" 200 150
    XSCREENSAVER_WINDOW=$WINDOW_ID start_saver -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" cover 1
    resize_probe_window 600 500
    sleep 0.5
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" cover 3
    resize_probe_window 600 700
    sleep 0.5
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" cover 3
    destroy_probe_window
    ends_with_code_0 "the window's end"
}

# Its own window closed through a window manager, which asks it with WM_DELETE_WINDOW.
case_own_window_closed() {
    if ! command -v openbox wmctrl >/dev/null; then
        echo "SKIPPED: needs openbox and wmctrl"
        exit 77
    fi
    start_wm openbox
    start_saver -detail "$DETAIL"
    local window
    window=$(wait_window flyover-saver)
    [[ -n $window ]] || fail "no window appeared: $(<"$X11_TEST_DIR/stderr")"
    shows_frame "$SAVER_PID" "$DETAIL" "$window" cover 2
    wmctrl -i -c "$window" || fail "wmctrl could not close the window"
    ends_with_code_0 "closing its window through the manager"
}

# A server that takes shared pixmaps but cannot attach the module's segment: the module in an IPC
# namespace of its own, its segments numbered where the server's namespace has none. The rows go
# as plain requests and show the same frame.
case_shm_refused() {
    local id=2000000000
    if ! unshare -i true 2>/dev/null; then
        echo "SKIPPED: unshare -i needs root"
        exit 77
    fi
    ipcs -m | awk -v id="$id" '$2 == id { exit 1 }' || fail "the server's namespace has a segment $id"
    # shellcheck disable=SC2016 # expanded by the inner shell
    SAVER_RUNNER=(unshare -i sh -c 'echo "$0" >/proc/sys/kernel/shm_next_id && exec "$@"' "$id")
    start_saver -root -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" root cover 4
    kill -TERM "$SAVER_PID"
    ends_with_code_0 SIGTERM
}

# -fit: the largest factor that fits, on black, in a window given by -window-id.
case_fit() {
    start_probe_window "$PROBE" 800 600
    start_saver -window-id "$((WINDOW_ID))" -fit -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" fit 2
    kill -TERM "$SAVER_PID"
    ends_with_code_0 SIGTERM
}

# The whole screen, and SIGTERM.
case_root() {
    start_saver -root -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" root cover 4
    kill -TERM "$SAVER_PID"
    ends_with_code_0 SIGTERM
}

# Each end signal, from a server that answers and from one that has stopped (kill -STOP): the
# module ends with code 0 either way, its frames' round trips left unanswered.
case_signals() {
    local signal
    for signal in TERM INT HUP; do
        start_saver -root -detail "$DETAIL"
        shows_frame "$SAVER_PID" "$DETAIL" root cover 4
        kill -"$signal" "$SAVER_PID"
        ends_with_code_0 "SIG$signal"
    done
    for signal in TERM INT HUP; do
        start_saver -root -detail "$DETAIL"
        shows_frame "$SAVER_PID" "$DETAIL" root cover 4
        kill -STOP "$XVFB_PID"
        # By now the module waits on the server: each frame ends with a round trip.
        sleep 0.5
        kill -"$signal" "$SAVER_PID"
        local ended=1
        wait_exit "$SAVER_PID" 2 || ended=0
        kill -CONT "$XVFB_PID"
        [[ $ended == 1 ]] || fail "the module still runs 2 s after SIG$signal with the server stopped"
        ends_with_code_0 "SIG$signal with the server stopped"
    done
}

case_connection_lost() {
    start_saver -root -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" root cover 4
    kill "$XVFB_PID"
    ends_with_code_0 "the X server's end"
}

# A -detail file that cannot be read: under a daemon (XSCREENSAVER_WINDOW, or -root) one line and
# the built-in terrain, the shipped one, from a module with no detail file beside it; a name with
# a space is read.
case_detail_fallback() {
    if [[ -e /usr/share/flyover/pic.raw ]]; then
        echo "SKIPPED: /usr/share/flyover/pic.raw is installed"
        exit 77
    fi
    mkdir "$X11_TEST_DIR/alone"
    cp "$SAVER" "$X11_TEST_DIR/alone/flyover-saver"
    SAVER=$X11_TEST_DIR/alone/flyover-saver
    start_probe_window "$PROBE" 256 256
    XSCREENSAVER_WINDOW=$WINDOW_ID start_saver -detail "$X11_TEST_DIR/moved.raw"
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" cover 1
    kill -TERM "$SAVER_PID"
    wait "$SAVER_PID"
    local code=$?
    [[ $code -eq 0 ]] || fail "exit code $code under XSCREENSAVER_WINDOW"
    [[ $(<"$X11_TEST_DIR/stderr") == "flyover-saver: -detail $X11_TEST_DIR/moved.raw: no such file" ]] ||
        fail "stderr: $(<"$X11_TEST_DIR/stderr")"
    destroy_probe_window
    start_saver -root -detail "$X11_TEST_DIR/moved.raw"
    shows_frame "$SAVER_PID" "$DETAIL" root cover 4
    kill -TERM "$SAVER_PID"
    wait "$SAVER_PID"
    code=$?
    [[ $code -eq 0 && $(wc -l <"$X11_TEST_DIR/stderr") -eq 1 ]] ||
        fail "-root: exit code $code; stderr: $(<"$X11_TEST_DIR/stderr")"
    # Every byte 1: the deposit walk's relief, unlike the built-in terrain.
    mkdir "$X11_TEST_DIR/with space"
    head -c 65536 /dev/zero | tr '\0' '\001' >"$X11_TEST_DIR/with space/relief.raw"
    start_saver -root -detail "$X11_TEST_DIR/with space/relief.raw"
    shows_frame "$SAVER_PID" "$X11_TEST_DIR/with space/relief.raw" root cover 4
    kill -TERM "$SAVER_PID"
    ends_with_code_0 "SIGTERM"
}

# A gallery terrain in a palette other than its own, over the whole screen: the frames coloured
# exactly as flyover-capture colours them. The terrain is flown in place of the -detail file.
case_terrain_palette() {
    start_saver -root -detail "$DETAIL" -terrain islands -palette dusk
    shows_frame "$SAVER_PID" terrain:islands:dusk root cover 4
    kill -TERM "$SAVER_PID"
    ends_with_code_0 SIGTERM
}

# expect_refusal CODE ARGS...: the module refuses ARGS with exit code CODE and one line.
expect_refusal() {
    local code=$1
    shift
    (cd "$WORK" && exec "$SAVER" "$@") >"$X11_TEST_DIR/stdout" 2>"$X11_TEST_DIR/stderr"
    local status=$?
    [[ $status -eq $code ]] || fail "$* gave exit code $status, not $code"
    [[ ! -s "$X11_TEST_DIR/stdout" && $(wc -l <"$X11_TEST_DIR/stderr") -eq 1 ]] ||
        fail "$* did not say one line: $(cat "$X11_TEST_DIR/stdout" "$X11_TEST_DIR/stderr")"
    [[ -z $(ls -A "$WORK") ]] || fail "$* left files: $(ls -A "$WORK")"
}

case_bad_option() {
    expect_refusal 2 -bogus
    expect_refusal 2 -window-id 0x12zz
    expect_refusal 2 -window-id 99999999999
    expect_refusal 2 -window-id
    expect_refusal 2 -detail "$WORK/missing.raw"
    expect_refusal 2 -detail "$WORK"
    expect_refusal 2 -terrain hills
    expect_refusal 2 -terrain islands -palette Dusk
    XSCREENSAVER_WINDOW=junk expect_refusal 2 -root
    expect_refusal 1 -window-id 0x1fffffff
    DISPLAY='' expect_refusal 1 -root
}

# The daemon's user is let in; the server still listens on its local socket only.
[[ $CASE == daemon ]] && export X11_ANY_LOCAL_USER=1
start_xvfb 1024x768x24
"case_$CASE"
