#!/usr/bin/env bash
# tools/serve_site.py answers with the headers a static host should send: no-cache on every file
# (the page's and the module's alike, as their names carry no version), the module as
# application/wasm, nosniff, and the page's Content-Security-Policy: the one its <meta> carries,
# which allows its inline script by that script's SHA-256.
#   tests/tools/scripts/serve_site_test.sh tools/serve_site.py
set -euo pipefail
server=$1
site=$(mktemp -d)
log=$(mktemp)
pid=""
trap '[ -z "$pid" ] || kill "$pid"; rm -rf "$site" "$log"' EXIT
script=$'\n  window.early = {};\n'
printf '<!DOCTYPE html>\n<meta http-equiv="Content-Security-Policy" content="">\n<script>%s</script>\n' \
    "$script" >"$site/index.html"
python3 "$(dirname "$server")/site_policy.py" "$site/index.html"
printf '\0asm\1\0\0\0' >"$site/flyover-web.wasm"
printf "'use strict';\n" >"$site/sw.js"
python3 "$server" --port 0 "$site" >"$log" 2>/dev/null &
pid=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's|^Serving the flight on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$log")
    [ -z "$port" ] || break
    sleep 0.1
done
[ -n "$port" ] || { echo "the server did not say where it serves" >&2; exit 1; }

# The header lines of the answer to GET /NAME, each name lower case, without carriage returns.
headers() {
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /%s HTTP/1.0\r\n\r\n' "$1" >&3
    tr -d '\r' <&3 | sed -e '/^$/q' -e 's/^[^:]*:/\L&/'
    exec 3<&-
}

policy=$(sed -n 's|^<meta http-equiv="Content-Security-Policy" content="\(.*\)">$|\1|p' "$site/index.html")
inline="'sha256-$(printf '%s' "$script" | sha256sum | cut -c1-64 | tr a-f A-F |
    basenc --base16 -d | base64)'"
failed=0
case $policy in
    *"script-src 'self' $inline "*) ;;
    *)
        echo "the page's policy '$policy' does not allow its inline script ($inline)" >&2
        failed=1
        ;;
esac

# NAME | HEADER LINE WANTED
for check in "|content-type: text/html; charset=utf-8" "index.html|cache-control: no-cache" \
    "flyover-web.wasm|content-type: application/wasm" "flyover-web.wasm|cache-control: no-cache" \
    "sw.js|cache-control: no-cache" "sw.js|content-type: text/javascript; charset=utf-8" \
    "|x-content-type-options: nosniff" "flyover-web.wasm|x-content-type-options: nosniff" \
    "|content-security-policy: $policy" "sw.js|content-security-policy: $policy" \
    "missing.js|content-security-policy: $policy"; do
    name=${check%%|*}
    if ! headers "$name" | grep -qxF "${check#*|}"; then
        echo "/$name: no '${check#*|}'" >&2
        failed=1
    fi
done
exit $failed
