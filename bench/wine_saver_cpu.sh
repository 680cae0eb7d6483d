#!/usr/bin/env bash
# The share of one core that the Windows screensaver takes under Wine, full screen on a 1920x1080
# Xvfb screen and in a 152x112 preview window (the size of the settings dialog's), each measured
# over SECONDS (default 10) after 4 s of settling. Prints the saver's share and those of
# wineserver and of the X server, which draws its frames. Needs the Windows build with its tests.
# Usage: bench/wine_saver_cpu.sh [WIN32_DIR [SECONDS]]   (default build-win32, 10)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../tools/common/script_args.sh"
answer_help "$@"
[ $# -le 2 ] || usage_error "too many arguments"
[[ ${1:-x} != -* ]] || usage_error "unknown argument '$1'"
[[ ${2:-10} =~ ^[1-9][0-9]*$ ]] || usage_error "SECONDS: '$2' is not a whole number"
root=$(cd "$(dirname "$0")/.." && pwd)
win32_dir=$(cd "${1:-$root/build-win32}" && pwd)
seconds=${2:-10}
scr=$win32_dir/bin/flyover.scr
host=$win32_dir/tests/harness/saver_host.exe
runner=$root/tests/harness/wine-run.sh
prefix=$win32_dir/wineprefix-bench

# shellcheck source=tests/harness/wine_screen.sh
source "$root/tests/harness/wine_screen.sh"
{ [ -f "$scr" ] && [ -f "$host" ]; } || fail "build $win32_dir first (with its tests)"

ticks=$(getconf CLK_TCK)
# measure NAME: the shares of one core over the next SECONDS for the saver running as $saver.
measure() {
    sleep 4
    local server s0 w0 x0 t0 s1 w1 x1 t1
    server=$(prefix_wineserver)
    [ -n "$server" ] || fail "no wineserver runs for $prefix"
    s0=$(cpu_ticks "$saver") w0=$(cpu_ticks "$server") x0=$(cpu_ticks "$XVFB_PID") t0=$(date +%s%N)
    sleep "$seconds"
    s1=$(cpu_ticks "$saver") w1=$(cpu_ticks "$server") x1=$(cpu_ticks "$XVFB_PID") t1=$(date +%s%N)
    awk -v name="$1" -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v x=$((x1 - x0)) -v ns=$((t1 - t0)) \
        -v hz="$ticks" 'BEGIN {
            t = ns / 1e9 * hz / 100
            printf "%-28s saver %5.1f%%   wineserver %4.1f%%   Xvfb %4.1f%% of one core\n",
                   name, s / t, w / t, x / t }'
}

start_wine_screen "$prefix" 1920x1080
"$runner" "$prefix" "$scr" /s &
saver=$!
track "$saver"
measure "full screen 1920x1080"
kill "$saver"
wait "$saver" || true

coproc HOST { exec "$runner" "$prefix" "$host" preview 152 112; }
# shellcheck disable=SC2153 # set by coproc
track "$HOST_PID"
read -r -t 30 preview <&"${HOST[0]}" || fail "saver_host.exe made no window"
"$runner" "$prefix" "$scr" /p "${preview%$'\r'}" &
saver=$!
track "$saver"
measure "preview 152x112"
