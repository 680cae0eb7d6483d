#!/usr/bin/env bash
# Remakes the menu icons in share/icons/ from frame 661 of the flight over the shipped terrain
# (the README's picture), drawn by a build's flyover-capture: the frame itself at 256x256, and
# each 128x128 and 48x48 pixel the mean of the frame pixels it covers (ImageMagick).
# Usage: tools/icons.sh [BUILD_DIR]   (default build)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
answer_help "$@"
[ $# -le 1 ] || usage_error "too many arguments"
[[ ${1:-build} != -* ]] || usage_error "unknown argument '$1'"
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/flyover-capture" --detail "$build/bin/pic.raw" --skip 660 --start 13860 --frames 1 \
    --png "$work"
for size in 256 128 48; do
    # Without metadata, so that the same frame always gives the same bytes.
    convert "$work/frame-000001.png" -filter Box -resize "${size}x${size}" -strip \
        "share/icons/hicolor/${size}x${size}/apps/flyover.png"
done
