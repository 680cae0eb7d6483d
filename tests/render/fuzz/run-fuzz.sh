#!/usr/bin/env bash
# Builds the fuzz targets with Clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and fuzzes them for SECONDS in all (default 60): the frames for three quarters of it,
# the flight record reader for the rest, each starting from its committed seed corpus (corpus/,
# record-corpus/). Fails on any finding; the input that caused it is left in
# build-fuzz/fuzz-findings/. The corpora grown by a run are kept in build-fuzz/fuzz-corpus/ and
# build-fuzz/fuzz-record-corpus/ and used again by the next run.
# Usage: tests/render/fuzz/run-fuzz.sh [SECONDS] [LIBFUZZER-OPTION]...
#   SECONDS            how long to fuzz, a whole number (default 60)
#   LIBFUZZER-OPTION   -NAME=VALUE, passed to libFuzzer as it stands (-fork=8: eight processes)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../../../tools/common/script_args.sh"
answer_help "$@"
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
for argument in "$@"; do
    [[ $argument =~ ^-[A-Za-z_]+=.+$ ]] || usage_error "'$argument' is neither SECONDS nor -NAME=VALUE"
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DFLYOVER_FUZZ=ON -DFLYOVER_SANITIZE=ON \
    -DFLYOVER_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target flyover_fuzz flyover_fuzz_record >/dev/null

findings=$build/fuzz-findings
mkdir -p "$findings"
# fuzz TARGET SECONDS MAX_LEN CORPUS SEEDS [LIBFUZZER-OPTION]...: one target's share of the run.
fuzz() {
    local target=$1 time=$2 max_len=$3 corpus=$4 seeds=$5
    shift 5
    mkdir -p "$corpus"
    local status=0
    "$build/tests/render/fuzz/$target" -max_total_time="$time" -max_len="$max_len" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "$seeds" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $target reported a finding (exit $status); inputs in $findings" >&2
        exit 1
    fi
}
record_seconds=$((seconds >= 4 ? seconds / 4 : 1))
frame_seconds=$((seconds > record_seconds ? seconds - record_seconds : 1))
# A detail image is at most 65,536 bytes, after a 17-byte header; records of a few kilobytes
# reach every field many times over.
fuzz flyover_fuzz "$frame_seconds" 65553 "$build/fuzz-corpus" "$here/corpus" "$@"
fuzz flyover_fuzz_record "$record_seconds" 4096 "$build/fuzz-record-corpus" "$here/record-corpus" \
    "$@"
echo "fuzzing: no findings in $seconds s"
