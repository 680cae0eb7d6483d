#!/usr/bin/env bash
# tools/web.sh with its port taken must print one line that says so and exit with code 2: on a
# free port that this script holds, and on 65535, the highest port, which is a port like any
# other.
# Usage: port_taken_test.sh PATH_TO_WEB_SH
set -uo pipefail
web_sh=$1
work=$(mktemp -d)
holders=()
trap 'kill "${holders[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# hold PORT: starts a listener on PORT (0: a free one), held until this script ends, and sets
# HELD to its port, or to nothing when PORT cannot be bound.
hold() {
    local port_file=$work/port-$1
    python3 -c '
import socket, sys, time
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[2])))
except OSError:
    open(sys.argv[1], "w").write("-")
    sys.exit()
s.listen()
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
time.sleep(120)
' "$port_file" "$1" </dev/null >/dev/null 2>&1 &
    holders+=($!)
    for _ in $(seq 100); do
        [ -s "$port_file" ] && break
        sleep 0.1
    done
    HELD=$(cat "$port_file" 2>/dev/null)
    [ "$HELD" != - ] || HELD=""
}

failed=0
for wanted in 0 65535; do
    hold "$wanted"
    # Only a port held here is sure to be taken: otherwise the script would build and serve.
    if [ -z "$HELD" ]; then
        echo "skipped --port $wanted: it cannot be bound here"
        continue
    fi
    err=$("$web_sh" --port "$HELD" 2>&1 >/dev/null)
    status=$?
    if [ $status -ne 2 ]; then
        echo "--port $HELD: exit code $status, not 2: $err"
        failed=1
    elif [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || [[ "$err" != *"port $HELD"*taken* ]]; then
        echo "--port $HELD: not one line naming the taken port: $err"
        failed=1
    else
        echo "ok: $err"
    fi
done
exit $failed
