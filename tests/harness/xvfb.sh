# shellcheck shell=bash
# The one way the tests and the soak start an X server: a private Xvfb on a free display, optionally a window
# manager, both waited for until ready, and every process started here ended with the script.
# Sourced, it gives the functions below; executed, it runs one command under its own server:
#   xvfb.sh [--wm MANAGER] [--screen WxHxD] [--any-local-user] COMMAND [ARGS...]
# MANAGER is one of those start_wm knows (openbox, fluxbox, icewm, jwm) or "none".
# --any-local-user (X11_ANY_LOCAL_USER=1 when sourced) lets other local users connect, for tests
# that run a client as another user; the server still listens on its local socket only.

X11_TEST_DIR=$(mktemp -d)
X11_TEST_PIDS=()
X11_ANY_LOCAL_USER=${X11_ANY_LOCAL_USER:-0}

# Ends every tracked process that still runs and removes the scratch directory.
x11_cleanup() {
    local pid
    local alive=()
    for pid in "${X11_TEST_PIDS[@]}"; do
        # Processes the script has already waited for are gone and are left alone.
        kill "$pid" 2>/dev/null && alive+=("$pid")
    done
    for pid in "${alive[@]}"; do
        # NOTE: fluxbox can deadlock in its own signal handler when asked to end; what does
        # not end within two seconds is killed.
        wait_exit "$pid" 2 || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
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

# Starts Xvfb (screen $1, WxHxD, default 1024x768x24) on the first free display number and exports DISPLAY once
# it accepts clients; sets XVFB_PID.
start_xvfb() {
    : >"$X11_TEST_DIR/display"
    # NOTE: by default the server resets when its last client leaves, dropping a client that is
    # just connecting; with several tools coming and going that loses the program's connection.
    local access=()
    [[ $X11_ANY_LOCAL_USER == 1 ]] && access=(-ac)
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset "${access[@]}" \
        3>"$X11_TEST_DIR/display" 2>"$X11_TEST_DIR/xvfb.log" &
    XVFB_PID=$!
    track "$XVFB_PID"
    wait_display Xvfb
}

# wait_display NAME: waits up to 20 s for the server $XVFB_PID (called NAME) to write its display
# number to $X11_TEST_DIR/display, which it does once it is ready for clients, and exports DISPLAY.
wait_display() {
    local i
    for ((i = 0; i < 400; ++i)); do
        if [[ $(wc -l <"$X11_TEST_DIR/display") -ge 1 ]]; then
            DISPLAY=:$(<"$X11_TEST_DIR/display")
            export DISPLAY
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "$1 did not start"
}

# Starts window manager $1 on $DISPLAY and waits until it manages windows; sets WM_PID.
start_wm() {
    local name=$1 config="$X11_TEST_DIR/wm-$1"
    mkdir -p "$config"
    local command
    case "$name" in
    # NOTE: openbox names its check window before it takes over the screen; the command it runs
    # at start-up comes after.
    openbox) command=(openbox --sm-disable --startup "touch $config/ready") ;;
    fluxbox | icewm | jwm) command=("$name") ;;
    *) fail "unknown window manager $name" ;;
    esac
    # NOTE: each manager is kept from the user's own settings, which could add title bars.
    HOME=$config "${command[@]}" >"$X11_TEST_DIR/$name.log" 2>&1 &
    WM_PID=$!
    track "$WM_PID"
    # A manager names its check window on the root once it has taken over the screen, and the
    # check window names the root back.
    local i check
    for ((i = 0; i < 400; ++i)); do
        check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/# 0x/ { print $NF }')
        if [[ -n $check ]] &&
            xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '# 0x' &&
            [[ $name != openbox || -e $config/ready ]]; then
            return 0
        fi
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "$name did not start: $(<"$X11_TEST_DIR/$name.log")"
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

# cpu_ticks PID: the process's user and system time so far, in clock ticks (getconf CLK_TCK).
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# pointer_at X Y: moves the pointer to (X, Y) and returns once it is there.
# NOTE: a --sync move to where the pointer already is waits 15 s for a move that never comes, so
# the pointer's place is asked first; xdotool getmouselocation dies of a BadWindow when the window
# under the pointer is destroyed while it looks at it (a Wine window just after its program has
# ended), so it is asked again.
pointer_at() {
    local place=
    for _ in {1..50}; do
        place=$(xdotool getmouselocation 2>/dev/null) && break
        sleep 0.1
    done
    [[ $place =~ ^x:([0-9]+)\ y:([0-9]+) ]] || fail "xdotool found no pointer: $place"
    if [[ ${BASH_REMATCH[1]} != "$1" || ${BASH_REMATCH[2]} != "$2" ]]; then
        xdotool mousemove --sync "$1" "$2"
    fi
}

# Waits up to $2 seconds (a decimal) for process $1 to end; true when it has. A process that has
# ended but that its parent, not this shell, has yet to reap (a zombie) has ended.
wait_exit() {
    local pid=$1 i steps state
    steps=$(awk -v s="$2" 'BEGIN { print int(s * 20) }')
    for ((i = 0; i <= steps; ++i)); do
        kill -0 "$pid" 2>/dev/null || return 0
        state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) || return 0
        [[ $state == Z ]] && return 0
        sleep 0.05
    done
    return 1
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -u
    wm=none
    screen=1024x768x24
    while [[ ${1:-} == --* ]]; do
        case "$1" in
        --wm) wm=$2 && shift ;;
        --screen) screen=$2 && shift ;;
        --any-local-user) X11_ANY_LOCAL_USER=1 ;;
        *) fail "unknown option $1" ;;
        esac
        shift
    done
    [[ $# -gt 0 ]] ||
        fail "usage: xvfb.sh [--wm MANAGER] [--screen WxHxD] [--any-local-user] COMMAND [ARGS...]"
    start_xvfb "$screen"
    [[ $wm == none ]] || start_wm "$wm"
    "$@"
    exit
fi
