#!/usr/bin/env bash
# Builds flyover and starts the flight in a window over the shipped terrain; Escape ends it.
# Installs missing Debian packages first. Without an X display it writes a ten-second preview
# with flyover-capture instead and prints the file's path.
# Usage: tools/run.sh
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
# shellcheck source=tools/common/cpp_constant.sh
source "$(dirname "$0")/common/cpp_constant.sh"
answer_help "$@"
[ $# -eq 0 ] || usage_error "unexpected argument '$1'"
cd "$(dirname "$0")/.."
tools/deps.sh run
# A build directory of its own, so that this and tools/test.sh never reconfigure each other's.
cmake -S . -B build-run -DFLYOVER_TESTS=OFF -DFLYOVER_BENCH=OFF >/dev/null
cmake --build build-run -j "$(nproc)" --target flyover flyover-capture flyover_detail_file >/dev/null

# The preview at the program's pace, a frame once more than kFrameIntervalMs has passed: ten
# seconds of it.
interval_ms=$(($(cpp_constant render/frame.h kFrameIntervalMs) + 1))
preview_frames=$((10000 / interval_ms))

# The program reads "pic.raw" from its working directory: the build puts the shipped one there.
cd build-run/bin
preview() {
    local file="$PWD/flyover-preview.webp"
    echo "No X display could be opened: writing a ten-second preview instead." >&2
    ./flyover-capture --detail pic.raw --frames "$preview_frames" --interval "$interval_ms" \
        --webp "$file"
    echo "$file"
}

if [ -z "${DISPLAY:-}" ]; then
    preview
    exit 0
fi
# flyover exits with code 1 only when it cannot open the display.
status=0
./flyover || status=$?
if [ $status -eq 1 ]; then
    preview
    exit 0
fi
exit $status
