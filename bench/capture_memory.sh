#!/usr/bin/env bash
# The capture tool's peak memory (resident set, from /usr/bin/time) for each output on its own
# and for the same output at two frame counts, to show that memory does not grow with the run.
# Each run renders over the shipped terrain into a temporary folder, removed afterwards.
# Usage: bench/capture_memory.sh BUILD_DIR [FRAMES...]   (default 2000 20000)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../tools/common/script_args.sh"
answer_help "$@"
[ $# -ge 1 ] || usage_error "needs BUILD_DIR"
[[ $1 != -* ]] || usage_error "unknown argument '$1'"
counts=("${@:2}")
[ ${#counts[@]} -gt 0 ] || counts=(2000 20000)
for frames in "${counts[@]}"; do
    [[ $frames =~ ^[1-9][0-9]*$ ]] || usage_error "FRAMES: '$frames' is not a whole number"
done
build=$(realpath "$1")
capture=$build/bin/flyover-capture
[ -x "$capture" ] || { echo "bench/capture_memory.sh: no $capture" >&2; exit 2; }
if [ ! -x /usr/bin/time ]; then
    echo "bench/capture_memory.sh: needs /usr/bin/time (Debian's time)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %8s %12s %10s %8s\n' output frames "peak RSS KB" "MB out" seconds
for output in webp png y4m raw; do
    target=$work/out.$output
    for frames in "${counts[@]}"; do
        /usr/bin/time -f '%M %e' -o "$work/time" "$capture" --detail "$build/bin/pic.raw" \
            --frames "$frames" "--$output" "$target"
        read -r peak seconds <"$work/time"
        bytes=$(du -sb "$target" | cut -f1)
        printf '%-8s %8d %12d %10d %8s\n' "$output" "$frames" "$peak" $((bytes / 1000000)) \
            "$seconds"
        rm -rf "$target"
    done
done
