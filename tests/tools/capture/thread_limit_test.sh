#!/usr/bin/env bash
# flyover-capture under a process limit that leaves it no thread to start: it renders on its own
# thread and writes the frames that one job writes, instead of aborting.
# Usage: thread_limit_test.sh PATH_TO_FLYOVER_CAPTURE
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy the unprivileged user can reach, wherever the build tree lies.
capture=$work/flyover-capture
cp "$1" "$capture"
chmod 755 "$capture"
args=(--frames 6 --interval 33 --start 500)
"$capture" "${args[@]}" --jobs 1 --raw "$work/serial.raw"

# NOTE: RLIMIT_NPROC does not bind root, so the limited run is an unprivileged user's.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    if ! setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
        echo "cannot run as nobody with setpriv"
        exit 1
    fi
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup "$work"
fi
# A limit of one process: the user has that one already, so no thread can start.
# NOTE: a sanitizer build's leak check at exit needs a thread of its own, which the limit denies.
code=0
"${run_as[@]}" env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    bash -c 'ulimit -u 1 && exec "$@"' limited "$capture" "${args[@]}" --jobs 8 \
    --raw "$work/limited.raw" 2>"$work/err" || code=$?
if [ "$code" -ne 0 ]; then
    echo "exit code $code under the limit: $(head -c 300 "$work/err")"
    exit 1
fi
if ! cmp -s "$work/serial.raw" "$work/limited.raw"; then
    echo "the frames under the limit differ from one job's"
    exit 1
fi
echo "ok: 8 jobs under a one-process limit wrote one job's frames"
