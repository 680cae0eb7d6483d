#!/bin/bash
# capture_identity.sh NATIVE_CAPTURE WORK_DIR RUNNER...: runs flyover-capture natively and another
# build of it through the command RUNNER (an emulator and the other build's program, e.g.
# "wine-run.sh PREFIX flyover-capture.exe" or "qemu-run.sh flyover-capture") with the same
# arguments, and requires the same bytes from both in every case of the tables below.
set -euo pipefail

native=$(readlink -f "$1")
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2
runner=("$@")

# shellcheck source=tests/support/fail.sh
source "$(dirname "$0")/../support/fail.sh"

[ -x "$native" ] || fail "no native capture program $native"
[ ${#runner[@]} -gt 0 ] || fail "no command to run the other build with"
rm -rf "${work:?}"/*
# A display is of no use to a capture and would only tie an emulator's state to it.
unset DISPLAY

# Fixed detail files, longer than the 65,536 bytes that are read: pseudo-random bytes, and all
# ones, which leave the deposit walk's low relief as it is (the longest marches).
LC_ALL=C awk 'BEGIN { x = 1; for (i = 0; i < 70000; i++) {
    x = (x * 69069 + 1) % 4294967296; printf "%c", int(x / 16777216) } }' >"$work/detail.raw"
head -c 70000 /dev/zero | tr '\0' '\001' >"$work/relief.raw"
# The scripted pilot's flight over the shipped terrain, through every limit of the steering.
cp "$(dirname "$0")/../tools/capture/steered.flight" "$work/steered.flight"

# name | arguments | output files. "stdout" names what the program writes to standard output.
cases=(
    # No detail file at all: the all-zero image, so every cell is 255.
    "zeros|--frames 3 --raw out.raw|out.raw"
    "detail|--detail detail.raw --frames 24 --raw out.raw --y4m out.y4m|out.raw out.y4m"
    "relief|--detail relief.raw --frames 6 --interval 333 --raw out.raw|out.raw"
    # An hour in, far along the row axis, with skipped frames and a long interval.
    "late|--detail detail.raw --start 3600000 --interval 997 --skip 40 --frames 4 --raw out.raw|out.raw"
    # elapsedMs passes from the largest positive 32-bit value to the most negative.
    "sign wrap|--detail detail.raw --start 2147483500 --interval 60 --frames 4 --raw out.raw|out.raw"
    "negative|--detail relief.raw --start -2147483648 --interval 1 --frames 3 --raw out.raw|out.raw"
    # Binary standard output: a text-mode stream would turn each 0x0A byte into 0x0D 0x0A.
    "standard output|--detail detail.raw --frames 3 --raw -|stdout"
    # Every march by name, on a typical flight; and the program's march and the reference far out:
    # past 2^24 cells along the row axis, where a single's spacing exceeds one cell, and so far on
    # that the camera stands still.
    "march fast|--detail detail.raw --march fast --frames 4 --raw out.raw|out.raw"
    "march reference|--detail detail.raw --march reference --frames 4 --raw out.raw|out.raw"
    "march simple|--detail detail.raw --march simple --frames 1 --raw out.raw|out.raw"
    "march soft|--detail detail.raw --march soft --frames 2 --raw out.raw|out.raw"
    "march portable|--detail detail.raw --march portable --frames 4 --raw out.raw|out.raw"
    "march fast far|--detail relief.raw --march fast --skip 19000000 --start 2147483000 --interval 500 --frames 3 --raw out.raw|out.raw"
    "march reference standstill|--detail relief.raw --march reference --skip 4000000000 --frames 3 --raw out.raw|out.raw"
    # A steered flight replayed: every turn, climb, look and speed the steering takes, a heading
    # past a whole turn, the view at both limits, the camera at the top and the bottom of its range.
    "replay steered|--replay steered.flight --raw out.raw --y4m out.y4m|out.raw out.y4m"
    # The portable march on both sides, on three threads where there are threads (the reference
    # march, in software on some builds, would take a minute there).
    "replay steered portable|--replay steered.flight --march portable --jobs 3 --raw out.raw|out.raw"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name arguments outputs <<<"$entry"
    dir=$work/${name// /-}
    mkdir -p "$dir/native" "$dir/other"
    for file in detail.raw relief.raw steered.flight; do
        if [[ "$arguments" == *$file* ]]; then
            cp "$work/$file" "$dir/native/"
            cp "$work/$file" "$dir/other/"
        fi
    done
    read -ra args <<<"$arguments"
    (cd "$dir/native" && "$native" "${args[@]}" >stdout) || fail "$name: the native run failed"
    (cd "$dir/other" && "${runner[@]}" "${args[@]}" >stdout) || fail "$name: the other run failed"
    for output in $outputs; do
        [ -s "$dir/native/$output" ] || fail "$name: the native run wrote no $output"
        cmp "$dir/native/$output" "$dir/other/$output" ||
            fail "$name: $output differs between the two builds"
    done
    echo "$name: identical ($(for o in $outputs; do printf '%s %s bytes ' "$o" \
        "$(stat -c %s "$dir/native/$o")"; done))"
    # A replay's outputs run to hundreds of megabytes; what matched need not be kept.
    rm -rf "$dir"
done
echo "PASS"
