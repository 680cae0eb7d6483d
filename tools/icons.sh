#!/usr/bin/env bash
# Remakes the icons in share/icons/ from frame 661 of the flight over the shipped terrain (the
# README's picture), drawn by a build's flyover-capture: the frame itself at 256x256, and each
# smaller size by ImageMagick's box filter (each pixel the mean of the frame pixels under it), as
# the hicolor PNGs of the menus and one multi-size Windows icon, flyover.ico (icotool, from
# icoutils: bitmap entries up to 128x128 and the 256x256 one kept as PNG).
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
bitmaps=()
for size in 256 128 64 48 32 24 16; do
    png=share/icons/hicolor/${size}x${size}/apps/flyover.png
    mkdir -p "$(dirname "$png")"
    # Without metadata, so that the same frame always gives the same bytes.
    convert "$work/frame-000001.png" -filter Box -resize "${size}x${size}" -strip "$png"
    [ "$size" -eq 256 ] || bitmaps+=("$png")
done
icotool --create --output=share/icons/flyover.ico "${bitmaps[@]}" \
    --raw=share/icons/hicolor/256x256/apps/flyover.png
