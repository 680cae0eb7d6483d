#!/usr/bin/env bash
# End-to-end checks of the screensaver module on a private Xvfb server: what it draws is checked
# pixel by pixel against a frame of flyover-capture.
# Usage: saver_e2e.sh CASE SAVER PROBE CAPTURE DETAIL
set -u
# shellcheck source=tools/harness/xvfb.sh
source "$(dirname "$0")/../../../tools/harness/xvfb.sh"
# shellcheck source=tools/harness/probe_window.sh
source "$(dirname "$0")/../../../tools/harness/probe_window.sh"

CASE=$1
SAVER=$(realpath "$2")
PROBE=$(realpath "$3")
DETAIL=$(realpath "$5")
use_frame_check "$PROBE" "$(realpath "$4")"
WORK="$X11_TEST_DIR/work"
mkdir -p "$WORK"

# Starts the module with the arguments given, in the empty $WORK; sets SAVER_PID.
start_saver() {
    # The probe window's input (descriptor 7) stays the script's alone.
    (cd "$WORK" && exec "$SAVER" "$@" 7>&-) >"$X11_TEST_DIR/stdout" 2>"$X11_TEST_DIR/stderr" &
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

# Runs the real daemon as an unprivileged user with a private HOME listing only the module, has
# it blank the screen, checks the screen and has the daemon end the module again.
case_daemon() {
    [[ $(id -u) -eq 0 ]] || {
        echo "SKIPPED: running the daemon as another user needs root"
        exit 77
    }
    command -v xscreensaver >/dev/null || {
        echo "SKIPPED: no xscreensaver"
        exit 77
    }
    local user=nobody home="$X11_TEST_DIR/home"
    # The module and its detail image where the user can read them.
    mkdir -p "$home/bin"
    cp "$SAVER" "$DETAIL" "$home/bin/"
    cat >"$home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
fade:		False
unfade:		False
lock:		False
splash:		False
programs:	$home/bin/flyover-saver -root -detail $home/bin/$(basename "$DETAIL") \n
SETTINGS
    chmod 755 "$X11_TEST_DIR"
    chown -R "$user:" "$home"
    # NOTE: the daemon launches no module while it runs as root.
    HOME=$home setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
        xscreensaver --no-splash >"$X11_TEST_DIR/daemon.log" 2>&1 &
    local daemon=$!
    track "$daemon"
    local i
    for ((i = 0; i < 100; ++i)); do
        xscreensaver-command -version >/dev/null 2>&1 && break
        sleep 0.1
    done
    note_saver_start
    xscreensaver-command -activate >/dev/null || fail "the daemon did not take -activate"
    local module=""
    for ((i = 0; i < 100; ++i)); do
        module=$(pgrep -u "$user" -x flyover-saver) && break
        sleep 0.1
    done
    [[ -n $module ]] || fail "the daemon started no module: $(<"$X11_TEST_DIR/daemon.log")"
    shows_frame "$module" "$DETAIL" root cover 4
    xscreensaver-command -deactivate >/dev/null || fail "the daemon did not take -deactivate"
    wait_exit "$module" 2 || fail "the module still runs two seconds after -deactivate"
}

# Its own window, when it is given none.
case_own_window() {
    start_saver -detail "$DETAIL"
    local window
    window=$(wait_window flyover-saver)
    [[ -n $window ]] || fail "no window appeared: $(<"$X11_TEST_DIR/stderr")"
    shows_frame "$SAVER_PID" "$DETAIL" "$window" cover 2
    kill -INT "$SAVER_PID"
    ends_with_code_0 SIGINT
}

# A window smaller than the frame, then larger, then gone; XSCREENSAVER_WINDOW names it.
case_window() {
    start_probe_window "$PROBE" 200 150
    XSCREENSAVER_WINDOW=$WINDOW_ID start_saver -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" cover 1
    resize_probe_window 600 500
    sleep 0.5
    shows_frame "$SAVER_PID" "$DETAIL" "$WINDOW_ID" cover 3
    destroy_probe_window
    ends_with_code_0 "the window's end"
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

case_connection_lost() {
    start_saver -root -detail "$DETAIL"
    shows_frame "$SAVER_PID" "$DETAIL" root cover 4
    kill "$XVFB_PID"
    ends_with_code_0 "the X server's end"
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
    XSCREENSAVER_WINDOW=junk expect_refusal 2 -root
    expect_refusal 1 -window-id 0x1fffffff
    DISPLAY='' expect_refusal 1 -root
}

# The daemon's user is let in; the server still listens on its local socket only.
[[ $CASE == daemon ]] && export X11_ANY_LOCAL_USER=1
start_xvfb 1024x768x24
"case_$CASE"
