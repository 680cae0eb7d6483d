#!/usr/bin/env bash
# The screensaver module's share of one core, and the X server's, on a private Xvfb server: at
# full screen (the root window, 1920x1080 by default), full screen under the real daemon (run as
# root, with xscreensaver installed) and in a preview-sized window, and the time from SIGTERM to
# its exit.
# Usage: bench/saver_cpu.sh BUILD_DIR [SECONDS] [WxH]
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../tools/common/script_args.sh"
answer_help "$@"
{ [ $# -ge 1 ] && [ $# -le 3 ]; } || usage_error "needs BUILD_DIR, then at most SECONDS and WxH"
[[ $1 != -* ]] || usage_error "unknown argument '$1'"
[[ ${2:-20} =~ ^[1-9][0-9]*$ ]] || usage_error "SECONDS: '$2' is not a whole number"
[[ ${3:-1920x1080} =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || usage_error "WxH: '$3' is not a size"
build=$(realpath "$1")
seconds=${2:-20}
size=${3:-1920x1080}
saver=$build/bin/flyover-saver
probe=$build/tests/harness/x11_saver_probe
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../tests/harness/xvfb.sh"
# shellcheck source=tests/harness/probe_window.sh
source "$(dirname "$0")/../tests/harness/probe_window.sh"
# shellcheck source=tests/harness/saver_daemon.sh
source "$(dirname "$0")/../tests/harness/saver_daemon.sh"
daemon_missing=$(saver_daemon_missing) || daemon_missing=""
# The daemon's user is let in; the server still listens on its local socket only.
[[ -z $daemon_missing ]] && export X11_ANY_LOCAL_USER=1
start_xvfb "${size}x24"
ticks=$(getconf CLK_TCK)

# shares PID: sleeps the given seconds after one of warm-up and sets SHARES to the share of one
# core that process PID and the X server took meanwhile.
shares() {
    sleep 1
    local saver0 server0 saver1 server1
    saver0=$(cpu_ticks "$1")
    server0=$(cpu_ticks "$XVFB_PID")
    sleep "$seconds"
    saver1=$(cpu_ticks "$1")
    server1=$(cpu_ticks "$XVFB_PID")
    SHARES=$(awk -v a=$((saver1 - saver0)) -v b=$((server1 - server0)) -v t="$ticks" \
        -v s="$seconds" 'BEGIN {
            printf "module %5.1f%% of a core, X server %5.1f%%", 100 * a / t / s, 100 * b / t / s }')
}

# measure NAME ARGS...: runs the module with ARGS and prints its share of one core, the server's
# and the time from SIGTERM to its exit.
measure() {
    local name=$1
    shift
    "$saver" -detail "$build/bin/pic.raw" "$@" 7>&- &
    local pid=$!
    track "$pid"
    shares "$pid"
    local start end
    start=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid" || true
    end=$(date +%s%N)
    awk -v n="$name" -v shares="$SHARES" -v ms=$(((end - start) / 1000)) 'BEGIN {
            printf "%-22s %s, SIGTERM to exit %.1f ms\n", n, shares, ms / 1000 }'
}

measure "root ${size}" -root
if [[ -z $daemon_missing ]]; then
    start_saver_daemon "$saver" "$build/bin/pic.raw" -root
    activate_saver_daemon
    shares "$SAVER_DAEMON_MODULE"
    printf '%-22s %s\n' "daemon ${size}" "$SHARES"
    deactivate_saver_daemon
else
    echo "daemon: not measured, $daemon_missing"
fi
start_probe_window "$probe" 400 300
measure "window 400x300" -window-id "$WINDOW_ID"
destroy_probe_window
