#!/usr/bin/env bash
# Builds the web page into build-web/site/ (the page, its worker, the WebAssembly module and the
# shipped terrain as pic.raw) and serves it on the loopback interface. Installs missing Debian
# packages first.
# Usage: tools/web.sh [--build] [--port N]
#   --build    only build the site
#   --port N   serve on port N (default 8256)
set -euo pipefail
cd "$(dirname "$0")/.."
port=8256
serve=1
while [ $# -gt 0 ]; do
    case $1 in
        --build) serve=0 ;;
        --port)
            port=${2:?--port needs a number}
            shift
            ;;
        *)
            echo "usage: tools/web.sh [--build] [--port N]" >&2
            exit 2
            ;;
    esac
    shift
done

tools/deps.sh web
# Build trees of their own, so that the test builds in build/ and build-wasm/ keep their options.
# The shipped terrain comes from the native flyover-detail.
cmake -S . -B build-web/native -DFLYOVER_TESTS=OFF -DFLYOVER_BENCH=OFF >/dev/null
cmake --build build-web/native -j "$(nproc)" --target flyover_detail_file >/dev/null
emcmake cmake -S . -B build-web/wasm -DFLYOVER_TESTS=OFF >/dev/null
cmake --build build-web/wasm -j "$(nproc)" --target flyover-web >/dev/null

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/flyover.css web/page.js web/flight-worker.js "$site"/
cp build-web/wasm/app/flyover-web.js build-web/wasm/app/flyover-web.wasm "$site"/
cp build-web/native/bin/pic.raw "$site"/pic.raw
echo "Built the site in $PWD/$site"
[ $serve -eq 1 ] || exit 0

echo "Serving the flight on http://127.0.0.1:$port/ (Ctrl-C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
