#!/usr/bin/env bash
# Soak test: runs the real program on a private Xvfb server for SECONDS (default 120), samples
# its resident memory and frame rate once a second, ends it with Escape and prints the figures.
# Fails when the program dies, exits with a code other than 0, says anything, goes three seconds
# without a frame, shows more frames than its pacing (over 20 ms from one to the next) allows,
# or its resident memory grows by more than 1 MiB after the first 5 seconds.
# Frames are counted from outside the program, by the damage its presentations do to its window
# (tests/harness/frame_counter.cpp): each one repaints the whole window.
# Usage: tools/soak.sh [SECONDS]
#   SECONDS   how long the program flies, a whole number (default 120)
#   FLYOVER=PATH runs that program instead of build/bin/flyover; the program and the frame
#   counter are built in build/ when missing.
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
answer_help "$@"
[ $# -le 1 ] || usage_error "unexpected argument '$2'"
[[ ${1:-120} =~ ^[0-9]+$ ]] || usage_error "'$1' is not a number of seconds"
seconds=${1:-120}

root=$(cd "$(dirname "$0")/.." && pwd)
flyover=${FLYOVER:-$root/build/bin/flyover}
counter=$root/build/tests/harness/x11_frame_counter
targets=()
[ -n "${FLYOVER:-}" ] || [ -x "$flyover" ] || targets+=(flyover)
[ -x "$counter" ] || targets+=(x11_frame_counter)
if [ ${#targets[@]} -gt 0 ]; then
    cmake -S "$root" -B "$root/build" -DFLYOVER_TESTS=ON >/dev/null
    cmake --build "$root/build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
fi
flyover=$(readlink -f "$flyover")

# shellcheck source=tests/harness/xvfb.sh
source "$root/tests/harness/xvfb.sh"
start_xvfb 640x480x24

warmup=5
rss_slack_kib=1024
# A frame begins only once the millisecond tick has moved on by 21 or more since the last one
# began, which is more than 20 ms of real time.
min_frame_interval_ms=20

work=$X11_TEST_DIR/work
mkdir -p "$work"
# The shipped terrain when the build made one beside the program; otherwise none is created.
if [ -f "$(dirname "$flyover")/pic.raw" ]; then
    cp "$(dirname "$flyover")/pic.raw" "$work/pic.raw"
fi

(cd "$work" && exec "$flyover") >"$work/out" 2>&1 &
pid=$!
track "$pid"
ticks=$(getconf CLK_TCK)
window=$(wait_window flyover)
[ -n "$window" ] || fail "no window appeared: $(cat "$work/out")"
"$counter" "$window" "$work/frames" &
track $!

frames_so_far() { cat "$work/frames" 2>/dev/null || echo 0; }
rss_kib() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status"; }

sleep 1
kill -0 "$pid" 2>/dev/null || {
    echo "FAIL: the program ended at once: $(cat "$work/out")" >&2
    exit 1
}
start_frames=$(frames_so_far)
start_cpu=$(cpu_ticks "$pid")
start_time=$(date +%s.%N)
rss_start=$(rss_kib)
rss_base=""
rss_max=$rss_start
min_fps=""
max_fps=0
last_frames=$start_frames
last_time=$start_time
stalled=0
for ((s = 1; s <= seconds; ++s)); do
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program died after $s s: $(cat "$work/out")" >&2
        exit 1
    fi
    frames=$(frames_so_far)
    now=$(date +%s.%N)
    rss=$(rss_kib)
    fps=$(awk -v n=$((frames - last_frames)) -v t="$now" -v l="$last_time" \
        'BEGIN { printf "%.1f", n / (t - l) }')
    # NOTE: on a busy machine the counter, the server or the program may miss a second now and
    # then; frames that stop for three seconds have stopped.
    if ((frames > last_frames)); then
        stalled=0
    else
        stalled=$((stalled + 1))
        ((stalled < 3)) || fail "no frame was presented in seconds $((s - 2)) to $s"
    fi
    last_frames=$frames
    last_time=$now
    ((s != warmup)) || rss_base=$rss
    ((rss <= rss_max)) || rss_max=$rss
    if ((s > warmup)) && ((rss > rss_base + rss_slack_kib)); then
        echo "FAIL: resident memory grew from $rss_base KiB to $rss KiB after $s s" >&2
        exit 1
    fi
    if [ -z "$min_fps" ] || awk -v a="$fps" -v b="$min_fps" 'BEGIN { exit !(a < b) }'; then
        min_fps=$fps
    fi
    if awk -v a="$fps" -v b="$max_fps" 'BEGIN { exit !(a > b) }'; then
        max_fps=$fps
    fi
    echo "soak: $s s, resident $rss KiB, $fps frames/s in the last second"
done
end_frames=$(frames_so_far)
end_cpu=$(cpu_ticks "$pid")
end_time=$(date +%s.%N)
rss_end=$(rss_kib)
hwm=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status")

xdotool keydown Escape
sleep 0.2
xdotool keyup Escape
for ((i = 0; i < 200; ++i)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
code=0
wait "$pid" || code=$?
pid=""

frames=$((end_frames - start_frames))
awk -v frames="$frames" -v t0="$start_time" -v t1="$end_time" -v c0="$start_cpu" \
    -v c1="$end_cpu" -v hz="$ticks" -v rs="$rss_start" -v rb="${rss_base:-$rss_start}" \
    -v rm="$rss_max" -v re="$rss_end" -v hwm="$hwm" -v lo="$min_fps" -v hi="$max_fps" 'BEGIN {
    t = t1 - t0
    printf "soak: %.0f s of flight\n", t
    printf "  frames           %d, %.2f per second, %.2f ms apart on average\n",
        frames, frames / t, (frames > 0 ? 1000 * t / frames : 0)
    printf "  frames/s by 1 s  min %s, max %s\n", lo, hi
    printf "  processor        %.0f%% of one core (the loop polls without sleeping)\n",
        100 * (c1 - c0) / hz / t
    printf "  resident memory  %d KiB at 1 s, %d KiB at 5 s, %d KiB max, %d KiB at the end\n",
        rs, rb, rm, re
    printf "  peak resident    %d KiB\n", hwm
}'
((code == 0)) || {
    echo "FAIL: exit code $code after Escape" >&2
    exit 1
}
((frames > 0)) || {
    echo "FAIL: no frames were presented" >&2
    exit 1
}
# Over the whole run, so that frames the server draws late and then all at once do not count
# against the pacing; one frame is allowed at each end of the span.
awk -v n="$frames" -v t0="$start_time" -v t1="$end_time" -v ms="$min_frame_interval_ms" \
    'BEGIN { exit !(n > (t1 - t0) * 1000 / ms + 2) }' &&
    fail "$frames frames in $seconds s: more than the pacing allows"
[ ! -s "$work/out" ] || {
    echo "FAIL: the program wrote: $(head -c 500 "$work/out")" >&2
    exit 1
}
echo "soak: passed"
