#!/usr/bin/env bash
# The real program with every kind of bad "pic.raw", end to end on a private Xvfb server. Each
# case must start, show frames, end on Escape with exit code 0 and say nothing, read no more of
# "pic.raw" than its first 65,536 bytes (in one read), and leave the "pic.raw" it found exactly as
# it was; a missing one is created empty, and nothing else appears.
# Usage: bad_detail_files.sh PATH-TO-FLYOVER [CASE]...   (all cases when none is named)
# BAD_DETAIL_READ_SLACK=BYTES allows that many bytes of other reads to vary from run to run (a
# sanitizer runtime reads /proc files of varying length); the read counts are then not checked.
set -euo pipefail

for tool in Xvfb xdotool import setpriv; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (Debian: xvfb xdotool imagemagick util-linux)" >&2 && exit 1; }
done
if [ -z "${BAD_DETAIL_UNDER_XVFB:-}" ]; then
    # The unprivileged user of the unreadable-file case must be able to connect.
    exec bash "$(dirname "$0")/../../harness/xvfb.sh" --screen 640x480x24 --any-local-user \
        env BAD_DETAIL_UNDER_XVFB=1 bash "$0" "$@"
fi

flyover=$(readlink -f "$1")
shift
if [ $# -gt 0 ]; then
    cases=("$@")
else
    cases=(missing empty one_byte hundred_bytes exact longer sparse_4g directory fifo
        link_dev_zero link_dangling unreadable)
fi
slack=${BAD_DETAIL_READ_SLACK:-0}

base=$(mktemp -d)
chmod 755 "$base"
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$base"
}
trap cleanup EXIT

case=""
failures=0
fail() {
    echo "FAIL $case: $*" >&2
    failures=$((failures + 1))
}

# A copy of the program that any user may run, wherever the build directory lies.
install -m 755 "$flyover" "$base/flyover"

# Prepares case $1 in directory $2 and prints what the program can get from it: "zero" for no
# detail image at all (every heightmap cell is then 255, so the ground is plain white), "part" for
# a few bytes, "full" for a whole image; then the bytes and the read calls it takes to get them.
prepare() {
    local name=$1 dir=$2
    case "$name" in
    missing) echo zero 0 1 ;;  # created, then read like an empty file
    empty) : >"$dir/pic.raw" && echo zero 0 1 ;;
    one_byte) printf '\x07' >"$dir/pic.raw" && echo part 1 2 ;;
    hundred_bytes) head -c 100 /dev/urandom >"$dir/pic.raw" && echo part 100 2 ;;
    exact) head -c 65536 /dev/urandom >"$dir/pic.raw" && echo full 65536 1 ;;
    longer) head -c 300000 /dev/urandom >"$dir/pic.raw" && echo full 65536 1 ;;
    sparse_4g)
        head -c 65536 /dev/urandom >"$dir/pic.raw"
        truncate -s 4G "$dir/pic.raw"
        echo full 65536 1
        ;;
    directory)
        mkdir "$dir/pic.raw"
        echo inside >"$dir/pic.raw/kept"
        echo zero 0 0
        ;;
    fifo) mkfifo "$dir/pic.raw" && echo zero 0 0 ;;
    link_dev_zero) ln -s /dev/zero "$dir/pic.raw" && echo zero 0 0 ;;
    link_dangling) ln -s missing-target "$dir/pic.raw" && echo zero 0 0 ;;
    unreadable)
        head -c 65536 /dev/urandom >"$dir/pic.raw"
        chmod 000 "$dir/pic.raw"
        echo zero 0 0
        ;;
    *)
        echo "unknown case $name" >&2
        exit 2
        ;;
    esac
}

# How the program is started: as an unprivileged user for the unreadable file, since root reads
# any file whatever its mode. Prints nothing when that is impossible here.
launcher() {
    if [ "$1" != unreadable ] || [ "$(id -u)" -ne 0 ]; then
        echo plain
    elif setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
        echo setpriv
    fi
}

# Everything about "pic.raw" and its directory that the program must leave alone. Regular files
# are hashed whole, except the sparse one, of which the start and the allocated blocks stand in.
snapshot() {
    (
        cd "$1"
        find . -mindepth 1 -printf '%p %y %l %s %m %T@\n' | sort
        if [ -f pic.raw ] && [ -r pic.raw ]; then
            if [ "$(stat -c %s pic.raw)" -gt 16777216 ]; then
                stat -c 'blocks %b' pic.raw
                head -c 1048576 pic.raw | sha256sum
            else
                sha256sum pic.raw
            fi
        fi
    )
}

# Prints "<pixels neither sky nor grey> <distinct colours> <sky pixels> <pixels neither sky nor
# white>" for the screen's top-left 256 x 256 pixels.
grab() {
    import -window root -crop 256x256+0+0 +repage -depth 8 rgb:- | od -An -v -tu1 -w3 | awk '
        { seen[$1 " " $2 " " $3] = 1 }
        !($1 == 119 && $2 == 85 && $3 == 221) && !($1 == $2 && $2 == $3) { ++odd }
        $1 == 119 && $2 == 85 && $3 == 221 { ++sky }
        !($1 == 119 && $2 == 85 && $3 == 221) && !($1 == 255 && $2 == 255 && $3 == 255) { ++other }
        END { n = 0; for (c in seen) ++n; print odd + 0, n, sky + 0, other + 0 }'
}

# Waits up to $2 seconds for process $1 to end; true when it has.
wait_gone() {
    local i
    for ((i = 0; i < $2 * 20; ++i)); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}

# Runs the program in directory $1 (started the way $2 says) until it has shown frames, then
# presses Escape. Sets: shown (yes or empty), odd, colours, other (of a grab once frames show),
# read_bytes and read_calls (the process's read totals before Escape) and code (its exit code).
run_program() {
    local dir=$1 how=$2 out=$1.out i sky
    if [ "$how" = setpriv ]; then
        (cd "$dir" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$base/flyover") \
            >"$out" 2>&1 &
    else
        (cd "$dir" && exec "$base/flyover") >"$out" 2>&1 &
    fi
    pid=$!
    # Frames: the sky appears once the first rendered image is presented.
    shown=""
    for ((i = 0; i < 200; ++i)); do
        kill -0 "$pid" 2>/dev/null || break
        read -r odd colours sky other < <(grab)
        if ((sky > 0)); then
            shown=yes
            sleep 0.3
            read -r odd colours sky other < <(grab)
            break
        fi
        sleep 0.05
    done
    read_bytes=$(awk '/^rchar:/ { print $2 }' "/proc/$pid/io" 2>/dev/null || echo -1)
    read_calls=$(awk '/^syscr:/ { print $2 }' "/proc/$pid/io" 2>/dev/null || echo -1)
    xdotool keydown Escape
    sleep 0.2
    xdotool keyup Escape
    if ! wait_gone "$pid" 10; then
        fail "still running 10 s after Escape"
        kill "$pid" 2>/dev/null || true
    fi
    code=0
    wait "$pid" || code=$?
    pid=""
    [ ! -s "$out" ] || fail "the program wrote: $(head -c 500 "$out")"
}

# What the program reads besides "pic.raw": a run that finds a directory of that name.
case=baseline
mkdir -m 755 "$base/baseline" "$base/baseline/pic.raw"
run_program "$base/baseline" plain
[ -n "$shown" ] || fail "no frame appeared within 10 s"
base_bytes=$read_bytes
base_calls=$read_calls

for case in "${cases[@]}"; do
    dir=$base/$case
    mkdir -m 755 "$dir"
    read -r kind want_bytes want_calls < <(prepare "$case" "$dir")
    how=$(launcher "$case")
    if [ -z "$how" ]; then
        echo "SKIP $case: running as root and cannot switch to the user nobody (setpriv failed)"
        continue
    fi
    before=$(snapshot "$dir")
    run_program "$dir" "$how"

    if [ -z "$shown" ]; then
        fail "no frame appeared within 10 s"
    else
        ((odd == 0)) || fail "$odd pixels are neither sky nor grey"
        if [ "$kind" = zero ]; then
            # Early in the flight the view may hold no sky at all for a moment.
            ((other == 0 && colours <= 2)) || fail "not just sky and white: $colours colours"
        elif [ "$kind" = full ]; then
            ((colours > 2)) || fail "no relief: only $colours colours"
        fi
    fi
    ((code == 0)) || fail "exit code $code"

    # The detail file's share of the reads, against the baseline run; the other user's start
    # (setpriv looks the user up) reads differently, so there only a bound applies.
    detail_bytes=$((read_bytes - base_bytes))
    detail_calls=$((read_calls - base_calls))
    if [ "$how" = setpriv ]; then
        ((read_bytes < base_bytes + 1048576)) || fail "the program read $read_bytes bytes"
    elif ((slack == 0)); then
        ((detail_bytes == want_bytes && detail_calls == want_calls)) ||
            fail "read $detail_bytes bytes in $detail_calls calls; $want_bytes in $want_calls expected"
    else
        ((detail_bytes >= want_bytes - slack && detail_bytes <= want_bytes + slack)) ||
            fail "read $detail_bytes bytes; $want_bytes (+-$slack) expected"
    fi

    after=$(snapshot "$dir")
    if [ "$case" = missing ]; then
        if ! [ -f "$dir/pic.raw" ] || [ -L "$dir/pic.raw" ] || [ -s "$dir/pic.raw" ]; then
            fail "no empty pic.raw was created"
        fi
        [ "$(ls -A "$dir")" = pic.raw ] || fail "the directory holds: $(ls -A "$dir")"
    elif [ "$before" != "$after" ]; then
        fail "pic.raw or its directory changed:"$'\n'"$before"$'\n'"--- now:"$'\n'"$after"
    fi
    if [ "$case" = link_dangling ] && [ -e "$dir/missing-target" ]; then
        fail "the dangling link's target was created"
    fi
    echo "case $case: run $how, detail $kind, read $detail_bytes bytes in $detail_calls calls" \
        "beyond the baseline, exit code $code"
done

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all cases passed"
