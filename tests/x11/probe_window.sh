# shellcheck shell=bash
# A plain X window of the tests' own, for a screensaver module to draw into (sourced after
# xvfb.sh): made, resized and destroyed through x11_saver_probe.

# Makes a window of $2 x $3 with the probe $1; sets WINDOW_ID and keeps the probe's input open
# on descriptor 7.
start_probe_window() {
    mkfifo "$X11_TEST_DIR/window-input"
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
