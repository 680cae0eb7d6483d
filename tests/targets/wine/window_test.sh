#!/bin/bash
# window_test.sh WIN32_DIR WORK_DIR: runs the Windows program under Wine on a private Xvfb
# screen, twice: once in an empty directory and once next to a detail file. Each time it checks
# the window's place and size, that the window shows only sky and grey pixels and moves on, that
# Escape ends the program quickly with exit code 0, and what became of "pic.raw".
set -euo pipefail

# shellcheck source=tests/harness/wine_screen.sh
source "$(dirname "$0")/../../harness/wine_screen.sh"
win32_dir=$(cd "$1" && pwd)
work=$(mkdir -p "$2" && cd "$2" && pwd)
exe=$win32_dir/bin/flyover.exe
# A prefix of its own: its desktop process binds to this test's X screen.
prefix=$win32_dir/wineprefix-window

[ -f "$exe" ] || fail "no $exe: build the Windows tree first"
rm -rf "${work:?}"/*
start_wine_screen "$prefix" 640x480

# shot FILE: the screen's top-left 256x256 pixels as raw RGB bytes.
shot() {
    import -window root -crop 256x256+0+0 -depth 8 "rgb:$1"
}

# colours FILE: "sky grey lit other" counts of the pixels inside the border band, where
# lit counts the grey pixels brighter than black.
colours() {
    od -An -v -tu1 -w768 "$1" | awk -v m=8 '
        { row = NR - 1
          if (row < m || row >= 256 - m) next
          for (c = m; c < 256 - m; c++) {
              r = $(3 * c + 1); g = $(3 * c + 2); b = $(3 * c + 3)
              if (r == 119 && g == 85 && b == 221) sky++
              else if (r == g && g == b) { grey++; if (r > 0) lit++ }
              else other++
          } }
        END { printf "%d %d %d %d\n", sky, grey, lit, other }'
}

# inner FILE: the pixels inside the border band, for comparing two screenshots.
inner() {
    od -An -v -tx1 -w768 "$1" | sed -n '9,248p' | cut -c25-744
}

# screenshot NAME: a screenshot into $work/NAME.rgb, its "sky grey lit other" counts in counts;
# fails when a pixel inside the border band is neither sky nor grey.
screenshot() {
    shot "$work/$1.rgb"
    counts=$(colours "$work/$1.rgb")
    local other=${counts##* }
    [ "$other" -eq 0 ] || fail "$1 screenshot: $other pixels are neither sky nor grey"
}

# fly DIR: one run of the program in DIR, checked from its window's appearance to its exit.
fly() {
    local dir=$1
    local started window geometry counts differs=no sky=no
    echo "== run in $dir"
    started=$(date +%s)
    (cd "$dir" && exec "$WINE_SCREEN_DIR/wine-run.sh" "$prefix" "$exe") &
    wine_pid=$!
    track "$wine_pid"

    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --classname flyover.exe 2>/dev/null | head -n 1) ||
            true
        [ -n "$window" ] && break
        kill -0 "$wine_pid" 2>/dev/null || fail "the program ended before showing a window"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared within 30 s"
    echo "window after $(($(date +%s) - started)) s"

    geometry=$(xwininfo -id "$window" |
        awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
                 /Width/ {w = $2} /Height/ {h = $2}
                 END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h)
                      print x "," y " " w "x" h}')
    echo "window geometry $geometry"
    [ "$geometry" = "0,0 256x256" ] || fail "window at $geometry, expected 0,0 256x256"
    # Wine marks a topmost window as above the others, and the window has no title.
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not topmost"
    xprop -id "$window" WM_NAME | grep -qE '^WM_NAME\(STRING\) = ?$' || fail "the window has a title"

    # The first screenshot that shows more than black; until then, only black is allowed too.
    local shown=no s lit
    for _ in $(seq 20); do
        sleep 0.5
        screenshot first
        read -r s _ lit _ <<<"$counts"
        if [ "$lit" -gt 0 ] || [ "$s" -gt 0 ]; then
            shown=yes
            break
        fi
    done
    [ "$shown" = yes ] || fail "the window showed only black for 10 s"
    echo "first screenshot: sky grey lit other = $counts"
    [ "$s" -gt 0 ] && sky=yes

    # The flight moves on: a later screenshot differs, and each one shows only sky and greys.
    for _ in $(seq 40); do
        sleep 0.5
        screenshot later
        read -r s _ <<<"$counts"
        [ "$s" -gt 0 ] && sky=yes
        if [ "$(inner "$work/first.rgb")" != "$(inner "$work/later.rgb")" ]; then
            differs=yes
            [ "$sky" = yes ] && break
        fi
    done
    [ "$differs" = yes ] || fail "the picture did not change within 20 s"
    [ "$sky" = yes ] || fail "no screenshot showed the sky colour"
    echo "later screenshot differs: sky grey lit other = $counts"

    # NOTE: Wine sees only the keys that X delivers to one of its windows, so the pointer goes
    # onto the window (the X focus follows the pointer without a window manager) before Escape.
    pointer_at 128 128
    xdotool windowfocus "$window" 2>/dev/null || true
    # Held, as a person holds it: the program asks whether Escape is down once a frame, and a
    # press and release that Wine takes in between is not seen (one run in six, on a busy core).
    xdotool keydown Escape
    sleep 0.2
    xdotool keyup Escape
    local pressed=$SECONDS status
    for _ in $(seq 100); do
        kill -0 "$wine_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$wine_pid" 2>/dev/null && fail "still running 10 s after Escape"
    status=0
    wait "$wine_pid" || status=$?
    wine_pid=
    echo "ended $((SECONDS - pressed)) s after Escape with exit code $status"
    [ "$status" -eq 0 ] || fail "exit code $status"
    WINEPREFIX=$prefix wineserver -w
}

# Started in an empty directory, the program flies the terrain beside it and creates nothing.
mkdir "$work/beside"
fly "$work/beside"
[ -z "$(ls -A "$work/beside")" ] || fail "files appeared: $(ls -A "$work/beside")"

# With no terrain beside it either, it leaves an empty "pic.raw" there.
mkdir "$work/empty" "$work/alone"
cp "$exe" "$work/alone/flyover.exe"
exe=$work/alone/flyover.exe fly "$work/empty"
[ -f "$work/empty/pic.raw" ] || fail "no pic.raw was created"
[ ! -s "$work/empty/pic.raw" ] || fail "the created pic.raw is not empty"
[ "$(ls -A "$work/empty")" = pic.raw ] || fail "other files appeared: $(ls -A "$work/empty")"

# A detail file that is there is read and left as it was; it is longer than the 65,536 bytes read.
mkdir "$work/detail"
head -c 70000 /dev/urandom >"$work/detail/pic.raw"
cp "$work/detail/pic.raw" "$work/detail.orig"
fly "$work/detail"
cmp "$work/detail/pic.raw" "$work/detail.orig" || fail "pic.raw was changed"
echo "PASS"
