#!/usr/bin/env bash
# Builds the web page into build-web/site/, or DIR/site/ with --out DIR (the page, its workers,
# the WebAssembly module, the shipped terrain as pic.raw, the app manifest and the menu's icon, a
# frame, and a thumbnail of each built-in terrain for the terrain chooser) and serves it on the
# loopback interface. Installs missing Debian packages first.
# Usage: tools/web.sh [--build] [--port N] [--out DIR]
#   --build    only build the site
#   --port N   serve on port N (default 8256)
#   --out DIR  build in DIR instead of build-web
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
# shellcheck source=tools/common/cpp_constant.sh
source "$(dirname "$0")/common/cpp_constant.sh"
answer_help "$@"
port=8256
serve=1
out="build-web"
while [ $# -gt 0 ]; do
    case $1 in
        --build) serve=0 ;;
        --port=*) port=${1#--port=} ;;
        --port)
            [ $# -ge 2 ] || usage_error "--port: missing value"
            port=$2
            shift
            ;;
        --out=*) out=${1#--out=} ;;
        --out)
            [ $# -ge 2 ] || usage_error "--out: missing value"
            out=$2
            shift
            ;;
        *) usage_error "unknown argument '$1'" ;;
    esac
    shift
done
if ! [[ $port =~ ^[1-9][0-9]{0,4}$ ]] || ((port > 65535)); then
    usage_error "--port: '$port' is not a port number (1 to 65535)"
fi
[ -n "$out" ] || usage_error "--out: an empty folder name"
cd "$(dirname "$0")/.."

tools/deps.sh web
# A port already taken ends here with one line, before anything is built.
if [ $serve -eq 1 ] && ! python3 - "$port" 2>/dev/null <<'EOF'
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
EOF
then
    echo "tools/web.sh: port $port on 127.0.0.1 is taken; choose another with --port N" >&2
    exit 2
fi
# Build trees of their own, so that the test builds in build/ and build-wasm/ keep their options.
# The shipped terrain comes from the native flyover-detail, the thumbnails from flyover-capture.
cmake -S . -B "$out/native" -DFLYOVER_TESTS=OFF -DFLYOVER_BENCH=OFF >/dev/null
cmake --build "$out/native" -j "$(nproc)" --target flyover_detail_file flyover-capture >/dev/null
emcmake cmake -S . -B "$out/wasm" -DFLYOVER_TESTS=OFF >/dev/null
cmake --build "$out/wasm" -j "$(nproc)" --target flyover-web >/dev/null

site="$out/site"
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/flyover.css web/page.js web/png-decode.js web/picture.js web/steer.js \
    web/flight-worker.js web/manifest.webmanifest "$site"/
cp "$out/wasm/app/flyover-web.js" "$out/wasm/app/flyover-web.wasm" "$site"/
cp "$out/native/bin/pic.raw" "$site"/pic.raw
# The picture size limits, defined once in terrain/picture_grey.h, and the detail image's side,
# in terrain/map.h.
max_side=$(cpp_constant terrain/picture_grey.h kPictureMaxSide)
max_pixels=$(cpp_constant terrain/picture_grey.h kPictureMaxPixels)
min_side=$(cpp_constant terrain/picture_grey.h kPictureMinSide)
map_side=$(cpp_constant terrain/map.h kMapSide)
sed -i -e "s|@PICTURE_MAX_SIDE@|$max_side|" -e "s|@PICTURE_MAX_PIXELS@|$max_pixels|" \
    -e "s|@PICTURE_MIN_SIDE@|$min_side|" -e "s|@MAP_SIDE@|$map_side|g" \
    "$site"/picture.js "$site"/flight-worker.js
# The steering keys' bits, defined once by display/display.h's SteerKey.
key_bits=$(sed -n 's/^ *kKey\([A-Za-z]*\) = 1u << \([0-9]*\),.*/\1 \2/p' display/display.h)
for key in LEFT RIGHT CLIMB DIVE LOOKUP LOOKDOWN FASTER SLOWER AUTOMATIC; do
    bit=$(awk -v key="$key" 'toupper($1) == key { print $2 }' <<<"$key_bits" | grep .)
    sed -i "s|@KEY_${key}@|$bit|" "$site"/steer.js
done
# The icon: the menu's, one frame of the flight over the shipped terrain (tools/icons.sh).
cp share/icons/hicolor/256x256/apps/flyover.png "$site"/icon.png
# A thumbnail of each built-in terrain, named as its help lists them: frame 661 of its flight (the
# icon's) in the palette it suits, a quarter a side (tools/thumbnail.py).
frame="$out/thumbnail.raw"
capture="$out/native/bin/flyover-capture"
"$capture" --help | sed -n '/^Built-in terrains/,/^$/s/^  \([a-z0-9-]*\) .*(\([a-z]*\))$/\1 \2/p' |
    while read -r name palette; do
        "$capture" --terrain "$name" --palette "$palette" --skip 660 --start 13860 --frames 1 \
            --raw "$frame" >/dev/null
        python3 tools/thumbnail.py "$frame" "$site/terrain-$name.png"
    done
[ -f "$site/terrain-shipped.png" ] || {
    echo "tools/web.sh: $capture --help lists no built-in terrains" >&2
    exit 1
}
# The service worker, with the build's name and every file's SHA-256.
build=$(tools/seal_site.sh "$site")
echo "Built the site in $(realpath "$site") ($(cat "$site"/* | wc -c) bytes, build $build)"
[ $serve -eq 1 ] || exit 0

# With the caching headers and types a static host should send (tools/serve_site.py).
exec python3 tools/serve_site.py --port "$port" "$site"
