#!/bin/bash
# capture_identity.sh NATIVE_CAPTURE WORK_DIR NAME COMMAND...: runs flyover-capture natively and
# another build of it (COMMAND..., e.g. the Windows one under Wine or the WebAssembly one under
# node, called NAME in messages) with the same arguments, and requires the same bytes from both in
# every case of the table below.
set -euo pipefail

native=$(readlink -f "$1")
mkdir -p "$2"
work=$(cd "$2" && pwd)
other_name=$3
shift 3
other=("$@")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -x "$native" ] || fail "no native capture program $native"
rm -rf "${work:?}"/*
# A display is of no use to a capture and would only tie the Wine prefix to it.
unset DISPLAY

# A fixed detail file of pseudo-random bytes, longer than the 65,536 that are read.
LC_ALL=C awk 'BEGIN { x = 1; for (i = 0; i < 70000; i++) {
    x = (x * 69069 + 1) % 4294967296; printf "%c", int(x / 16777216) } }' >"$work/detail.raw"

# name | arguments | output files. "stdout" names what the program writes to standard output.
cases=(
    # No detail file at all: the all-zero image, so every cell is 255.
    "zeros|--frames 3 --raw out.raw|out.raw"
    "detail|--detail detail.raw --frames 24 --raw out.raw --y4m out.y4m|out.raw out.y4m"
    "reference march|--detail detail.raw --march simple --frames 4 --raw out.raw|out.raw"
    "soft march|--detail detail.raw --march soft --frames 2 --raw out.raw|out.raw"
    "portable march|--detail detail.raw --march portable --frames 4 --raw out.raw|out.raw"
    # An hour in, far along the row axis, with skipped frames and a long interval.
    "late|--detail detail.raw --start 3600000 --interval 997 --skip 40 --frames 4 --raw out.raw|out.raw"
    # elapsedMs passes from the largest positive 32-bit value to the most negative.
    "sign wrap|--detail detail.raw --start 2147483500 --interval 60 --frames 4 --raw out.raw|out.raw"
    # Binary standard output: a text-mode stream would turn each 0x0A byte into 0x0D 0x0A.
    "standard output|--detail detail.raw --frames 3 --raw -|stdout"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name arguments outputs <<<"$entry"
    dir=$work/${name// /-}
    mkdir -p "$dir/native" "$dir/other"
    if [[ "$arguments" == *detail.raw* ]]; then
        cp "$work/detail.raw" "$dir/native/"
        cp "$work/detail.raw" "$dir/other/"
    fi
    read -ra args <<<"$arguments"
    (cd "$dir/native" && "$native" "${args[@]}" >stdout) || fail "$name: the native run failed"
    (cd "$dir/other" && "${other[@]}" "${args[@]}" >stdout) ||
        fail "$name: the $other_name run failed"
    for output in $outputs; do
        [ -s "$dir/native/$output" ] || fail "$name: the native run wrote no $output"
        cmp "$dir/native/$output" "$dir/other/$output" ||
            fail "$name: $output differs between the native and the $other_name build"
    done
    echo "$name: identical ($(for o in $outputs; do printf '%s %s bytes ' "$o" \
        "$(stat -c %s "$dir/native/$o")"; done))"
done
echo "PASS"
