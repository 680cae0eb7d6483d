#!/usr/bin/env bash
# tools/web.sh with its port taken must print one line that says so and exit with code 2.
# Usage: port_taken_test.sh PATH_TO_WEB_SH
set -uo pipefail
web_sh=$1
port_file=$(mktemp)
trap 'kill "$holder" 2>/dev/null; rm -f "$port_file"' EXIT
# A listener on a free port, which it reports, held until this script ends.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
time.sleep(120)
' "$port_file" &
holder=$!
for _ in $(seq 100); do
    [ -s "$port_file" ] && break
    sleep 0.1
done
port=$(cat "$port_file")
err=$("$web_sh" --port "$port" 2>&1 >/dev/null)
status=$?
if [ $status -ne 2 ]; then
    echo "exit code $status, not 2: $err"
    exit 1
fi
if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || [[ "$err" != *"port $port"*taken* ]]; then
    echo "not one line naming the taken port: $err"
    exit 1
fi
echo "ok: $err"
