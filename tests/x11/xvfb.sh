# shellcheck shell=bash
# Shared by the X11 test scripts (sourced): a private Xvfb server on a free display, processes
# that end with the script, and waits with a bound.

X11_TEST_DIR=$(mktemp -d)
X11_TEST_PIDS=()

x11_cleanup() {
    local pid
    local alive=()
    for pid in "${X11_TEST_PIDS[@]}"; do
        # Processes the script has already waited for are gone and are left alone.
        kill "$pid" 2>/dev/null && alive+=("$pid")
    done
    for pid in "${alive[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$X11_TEST_DIR"
}
trap x11_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -n ${XVFB_PID:-} ]]; then
        kill -0 "$XVFB_PID" 2>/dev/null || echo "Xvfb on ${DISPLAY:-no display} has ended" >&2
        cat "$X11_TEST_DIR/xvfb.log" >&2
    fi
    exit 1
}

# Remembers a background process so that it ends with the script.
track() {
    X11_TEST_PIDS+=("$1")
}

# Starts Xvfb on the first free display number and exports DISPLAY once it accepts clients.
start_xvfb() {
    : >"$X11_TEST_DIR/display"
    # NOTE: by default the server resets when its last client leaves, dropping a client that is
    # just connecting; with several tools coming and going that loses the program's connection.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$X11_TEST_DIR/display" 2>"$X11_TEST_DIR/xvfb.log" &
    XVFB_PID=$!
    local pid=$XVFB_PID
    track "$pid"
    local i
    for ((i = 0; i < 200; ++i)); do
        if [[ $(wc -l <"$X11_TEST_DIR/display") -ge 1 ]]; then
            DISPLAY=:$(<"$X11_TEST_DIR/display")
            export DISPLAY
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    fail "Xvfb did not start"
}

# Prints the id of the first window whose WM_CLASS name is $1, waiting up to 10 s.
wait_window() {
    local i id
    # NOTE: xdotool search dies of an X error when a window it looks at is destroyed meanwhile,
    # as happens while a window manager starts, so each search is a fresh try.
    for ((i = 0; i < 200; ++i)); do
        id=$(xdotool search --classname "^$1\$" 2>/dev/null | head -n 1)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
}

# Waits up to $2 seconds (a decimal) for process $1 to end; true when it has.
wait_exit() {
    local pid=$1 i steps
    steps=$(awk -v s="$2" 'BEGIN { print int(s * 20) }')
    for ((i = 0; i <= steps; ++i)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}
