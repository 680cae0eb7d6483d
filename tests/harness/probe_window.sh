# shellcheck shell=bash
# A plain X window of the tests' and benchmarks' own, for a screensaver module to draw into
# (sourced after xvfb.sh): made, resized and destroyed through x11_saver_probe; and the check that
# a window shows an exact frame of the flight, for the screensavers' tests.

# Makes a window of $2 x $3 with the probe $1; sets WINDOW_ID and keeps the probe's input open
# on descriptor 7.
start_probe_window() {
    mkfifo "$X11_TEST_DIR/window-input"
    # The probe opens its output only once its input is open, so the file must exist before.
    : >"$X11_TEST_DIR/window-id"
    "$1" window "$2" "$3" <"$X11_TEST_DIR/window-input" >"$X11_TEST_DIR/window-id" &
    PROBE_WINDOW_PID=$!
    track "$PROBE_WINDOW_PID"
    exec 7>"$X11_TEST_DIR/window-input"
    local i
    for ((i = 0; i < 100; ++i)); do
        WINDOW_ID=$(<"$X11_TEST_DIR/window-id")
        [[ -n $WINDOW_ID ]] && return 0
        sleep 0.05
    done
    fail "the probe made no window"
}

# Resizes the window to $1 x $2.
resize_probe_window() {
    echo "resize $1 $2" >&7
}

# Destroys the window and waits until it is gone.
destroy_probe_window() {
    exec 7>&-
    wait "$PROBE_WINDOW_PID"
}

# use_frame_check PROBE CAPTURE: the screen probe and the flyover-capture that shows_frame uses.
use_frame_check() {
    frame_probe=$1
    frame_capture=$2
}

# saver_case_args CASE SAVER PROBE CAPTURE DETAIL: the arguments of a screensaver module's test
# case, as absolute paths; sets CASE, SAVER, PROBE and DETAIL and the frame check's probe and
# capture.
# shellcheck disable=SC2034  # the variables are the sourcing script's
saver_case_args() {
    CASE=$1
    SAVER=$(realpath "$2")
    PROBE=$(realpath "$3")
    DETAIL=$(realpath "$5")
    use_frame_check "$PROBE" "$(realpath "$4")"
}

# note_saver_start: the moment the module under test starts, for shows_frame.
note_saver_start() {
    saver_start=$(date +%s%N)
}

# capture_source DETAIL: flyover-capture's options for the flight over DETAIL, a detail file or
# terrain:NAME:PALETTE (a built-in terrain in a palette), one a line.
capture_source() {
    if [[ $1 == terrain:*:* ]]; then
        local names=${1#terrain:}
        printf '%s\n' --terrain "${names%%:*}" --palette "${names#*:}"
    else
        printf '%s\n' --detail "$1"
    fi
}

# shows_frame PID DETAIL WINDOW MODE [FACTOR]: with process PID (started at note_saver_start)
# stopped, checks that WINDOW (an id or "root") shows an exact frame of the flight over DETAIL (a
# detail file, or terrain:NAME:PALETTE), scaled by MODE (cover or fit), by FACTOR when given: the
# blocks as flyover-capture draws that frame. Waits up to 10 s for the first frame to show.
shows_frame() {
    local pid=$1 detail=$2 window=$3 mode=$4 factor=${5:-} i result="" latest
    for ((i = 0; i < 40; ++i)); do
        sleep 0.25
        # Stopped, the module cannot draw while the pixels are read.
        kill -STOP "$pid"
        if ! "$frame_probe" grab "$window" "$X11_TEST_DIR/pixels" 2>"$X11_TEST_DIR/probe.log"; then
            kill -CONT "$pid"
            fail "cannot grab $window: $(<"$X11_TEST_DIR/probe.log")"
        fi
        kill -CONT "$pid"
        # No frame can be later than the time since the module started.
        latest=$((($(date +%s%N) - saver_start) / 1000000 + 1))
        result=$("$frame_probe" check "$X11_TEST_DIR/pixels" "$mode" "$detail" "$latest" \
            "$X11_TEST_DIR/shown.raw" 2>"$X11_TEST_DIR/probe.log") && break
    done
    [[ -n $result ]] || fail "$window shows no frame of the flight ($mode): $(<"$X11_TEST_DIR/probe.log")"
    local n e shown
    read -r n e shown <<<"$result"
    [[ -z $factor || $shown == "$factor" ]] || fail "scaled by $shown, not $factor"
    local source
    mapfile -t source < <(capture_source "$detail")
    "$frame_capture" "${source[@]}" --skip $((n - 1)) --start $((e - 21)) --interval 21 \
        --frames 1 --raw "$X11_TEST_DIR/captured.raw" || fail "flyover-capture failed"
    "$frame_probe" same "$X11_TEST_DIR/shown.raw" "$X11_TEST_DIR/captured.raw" ||
        fail "$window differs from flyover-capture's frame $n at $e ms"
    echo "$window: frame $n at $e ms, scaled by $shown ($mode)"
}
