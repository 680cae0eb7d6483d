#!/usr/bin/env bash
# Builds the fuzz target with Clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and fuzzes it for SECONDS (default 60), starting from the committed seed corpus.
# Fails on any finding; the input that caused it is left in build-fuzz/fuzz-findings/.
# The corpus grown by a run is kept in build-fuzz/fuzz-corpus/ and used again by the next run.
# Usage: tests/fuzz/run-fuzz.sh [SECONDS] [LIBFUZZER-OPTION]...
#   SECONDS            how long to fuzz, a whole number (default 60)
#   LIBFUZZER-OPTION   -NAME=VALUE, passed to libFuzzer as it stands (-fork=8: eight processes)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../../tools/common/script_args.sh"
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
root=$(cd "$here/../.." && pwd)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DFLYOVER_FUZZ=ON -DFLYOVER_SANITIZE=ON \
    -DFLYOVER_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target flyover_fuzz >/dev/null

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
mkdir -p "$corpus" "$findings"
# A detail image is at most 65,536 bytes, after a 17-byte header.
status=0
"$build/tests/fuzz/flyover_fuzz" -max_total_time="$seconds" -max_len=65553 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "$here/corpus" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: the fuzz target reported a finding (exit $status); inputs in $findings" >&2
    exit 1
fi
echo "fuzzing: no findings in $seconds s"
