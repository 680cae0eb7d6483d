#!/usr/bin/env bash
# The order in which the programs look for their detail image, as docs/tools.md and
# docs/screensavers.md give it: flyover tries pic.raw in its working directory, then the installed
# /usr/share/flyover/pic.raw, then the pic.raw beside its own file; flyover-saver tries the
# installed one, then the one beside it.
# Each runs without a display in an empty directory under strace, and the detail files it looks
# at (stat or open) must be the first of that list, in that order, up to the one it reads.
# Usage: program_detail_order_test.sh FLYOVER FLYOVER_SAVER
set -euo pipefail
if ! command -v strace >/dev/null; then
    echo "FAIL: strace is missing (tools/deps.sh test installs it)"
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
installed=/usr/share/flyover/pic.raw
failed=0

# check PROGRAM EXPECTED...: runs PROGRAM and compares the detail files it looked at with the
# first of EXPECTED.
check() {
    local program=$1 name
    shift
    name=$(basename "$program")
    mkdir "$work/$name"
    (cd "$work/$name" && env -u DISPLAY -u XSCREENSAVER_WINDOW \
        strace -f -e trace=%file -o "$work/$name.trace" "$program" >/dev/null 2>&1) || true
    # The paths of pic.raw files in the order first looked at.
    local looked
    looked=$(grep -o '"[^"]*pic\.raw"' "$work/$name.trace" | tr -d '"' | awk '!seen[$0]++')
    local expected
    expected=$(printf '%s\n' "$@" | head -n "$(printf '%s\n' "$looked" | grep -c .)")
    if [ -z "$looked" ] || [ "$looked" != "$expected" ]; then
        echo "FAIL: $name looked at, in order:"
        printf '%s\n' "$looked" | sed 's/^/  /'
        echo "  and not the first of:"
        printf '  %s\n' "$@"
        failed=1
    else
        echo "ok: $name looked at $(echo "$looked" | paste -sd ' ')"
    fi
}

flyover=$(realpath "$1")
saver=$(realpath "$2")
check "$flyover" pic.raw "$installed" "$(dirname "$flyover")/pic.raw"
check "$saver" "$installed" "$(dirname "$saver")/pic.raw"
exit $failed
