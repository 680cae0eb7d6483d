#!/usr/bin/env bash
# The tools' outputs as whole processes meet them: two runs racing for one output, names at the
# length limit, termination signals, a killed run's leftovers, --png replaced as a whole, and two
# outputs on one open file.
# Usage: output_trials_test.sh CAPTURE DETAIL [PAIRS]
#   CAPTURE  the flyover-capture program
#   DETAIL   the flyover-detail program
#   PAIRS    how many pairs of runs race (default 30)
set -uo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../../../tools/common/script_args.sh"
answer_help "$@"
{ [ $# -ge 2 ] && [ $# -le 3 ]; } || usage_error "expected CAPTURE DETAIL [PAIRS]"
[[ ${3:-30} =~ ^[0-9]+$ ]] || usage_error "PAIRS must be a number: '$3'"
capture=$(realpath "$1")
detail=$(realpath "$2")
pairs=${3:-30}
# Background runs in process groups of their own, so that they take SIGINT like a foreground run.
set -m

work=$(mktemp -d)
readers=()
clean_up() {
    local reader
    for reader in "${readers[@]}"; do
        kill -- "-$reader" 2>/dev/null
    done
    rm -rf "$work"
}
trap clean_up EXIT
cd "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# leftovers: the names of temporary files and directories in the working directory.
leftovers() {
    find . -name '*.part' -printf '%P\n' | sort
}

# listing DIR: the names in DIR, sorted, each followed by a space.
listing() {
    find "$1" -mindepth 1 -printf '%P\n' | sort | tr '\n' ' '
}

# expect_one_line CODE ERR WHAT: the run ended with exit code 2 and one line on standard error.
expect_one_line() {
    if [ "$1" -ne 2 ] || [ "$(printf '%s\n' "$2" | wc -l)" -ne 1 ] || [ -z "$2" ]; then
        fail "$3: exit code $1, not 2 with one line: $2"
    fi
}

# wait_for COMMAND...: waits up to 60 s for COMMAND to succeed.
wait_for() {
    local _
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# third_frame_made: the stalled run's temporary --png directory holds its third frame.
third_frame_made() {
    compgen -G './frames.*.part/frame-000003.png' >/dev/null
}

# A run stalled on a named pipe (its reader takes three frames' worth, then holds it open) with
# frames already in its temporary files: the pid in $stalled, the reader's in $reader.
frame_y4m=$((6 + 3 * 65536))
start_stalled() {
    rm -f pipe && mkfifo pipe
    (head -c $((3 * frame_y4m)) >/dev/null && exec sleep 120) <pipe &
    reader=$!
    readers+=("$reader")
    "$capture" --raw a.raw --y4m pipe --png frames --webp c.webp --frames 50 2>err &
    stalled=$!
    wait_for third_frame_made
}

stop_reader() {
    kill -- "-$reader" 2>/dev/null
    wait "$reader" 2>/dev/null
}

# --- Two runs into one output: it holds one run's whole output; each exits 0 or fails with one
# line.
"$capture" --raw ref1.raw --frames 3 --start 0 && "$capture" --raw ref2.raw --frames 3 --start 5000
mixed=0
for _ in $(seq "$pairs"); do
    "$capture" --raw out.raw --frames 3 --start 0 2>err1 &
    one=$!
    "$capture" --raw out.raw --frames 3 --start 5000 2>err2 &
    two=$!
    wait "$one"
    code1=$?
    wait "$two"
    code2=$?
    for run in "1 $code1" "2 $code2"; do
        read -r n code <<<"$run"
        [ "$code" -eq 0 ] || expect_one_line "$code" "$(cat "err$n")" "racing run $n"
    done
    cmp -s out.raw ref1.raw || cmp -s out.raw ref2.raw || mixed=$((mixed + 1))
done
[ $mixed -eq 0 ] || fail "$mixed of $pairs racing pairs left neither run's whole output"
[ -z "$(leftovers)" ] || fail "racing runs left $(leftovers)"
rm -f out.raw ref1.raw ref2.raw err1 err2

# --- Names at the limit: 255 bytes work (a short temporary name); 256 fail at once.
longest=$(printf 'n%.0s' $(seq 255))
for tool in capture detail; do
    if [ $tool = capture ]; then
        run=("$capture" --raw)
    else
        run=("$detail")
    fi
    timeout 60 "${run[@]}" "$longest" 2>err
    code=$?
    { [ $code -eq 0 ] && [ -f "$longest" ]; } || fail "$tool, 255-byte name: exit code $code: $(cat err)"
    timeout 60 "${run[@]}" "${longest}n" 2>err
    expect_one_line $? "$(cat err)" "$tool, 256-byte name"
    rm -f "$longest"
    [ -z "$(ls -A)" ] || [ "$(ls -A)" = err ] || fail "$tool, long names left $(ls -A)"
done

# --- Each termination signal: nothing of the run is left, and it dies of that signal.
for signal in INT TERM HUP; do
    start_stalled || fail "SIG$signal: the run made no frames: $(cat err)"
    kill -s "$signal" "$stalled"
    wait "$stalled"
    code=$?
    stop_reader
    expected=$((128 + $(kill -l "$signal")))
    [ $code -eq $expected ] || fail "SIG$signal: exit status $code, not $expected"
    { [ -z "$(leftovers)" ] && [ ! -e frames ] && [ ! -e a.raw ] && [ ! -e c.webp ]; } ||
        fail "SIG$signal left: $(ls -A)"
done

# SIGPIPE: the reader of standard output goes away.
"$capture" --raw - --y4m b.y4m --png frames --frames 50 2>err | head -c 1000000 >/dev/null
codes=("${PIPESTATUS[@]}")
[ "${codes[0]}" -eq 141 ] || fail "SIGPIPE: exit status ${codes[0]}, not 141: $(cat err)"
{ [ -z "$(leftovers)" ] && [ ! -e frames ] && [ ! -e b.y4m ]; } || fail "SIGPIPE left: $(ls -A)"

# --- SIGKILL leaves the temporary files; the next run into the same outputs removes them. A live
# run's temporary file is not touched by another run.
start_stalled || fail "SIGKILL: the run made no frames: $(cat err)"
live=$(leftovers)
"$capture" --raw a.raw --frames 1 2>err || fail "a run beside a live one failed: $(cat err)"
[ "$(leftovers)" = "$live" ] || fail "a second run removed a live run's files: $live"
kill -s KILL "$stalled"
wait "$stalled" 2>/dev/null
stop_reader
[ -n "$(leftovers)" ] || fail "SIGKILL left nothing to clean up"
"$capture" --raw a.raw --png frames --webp c.webp --frames 1 2>err || fail "after SIGKILL: $(cat err)"
[ -z "$(leftovers)" ] || fail "the run after SIGKILL left $(leftovers)"
[ "$(listing frames)" = "frame-000001.png " ] || fail "the frames after SIGKILL: $(listing frames)"
rm -rf ./*

# --- --png: a shorter run leaves only its frames; a run failing part way leaves the old ones.
"$capture" --png frames --frames 5 --start 9000 || fail "--png, 5 frames"
"$capture" --png frames --frames 2 || fail "--png, 2 frames"
[ "$(listing frames)" = "frame-000001.png frame-000002.png " ] ||
    fail "--png after a longer run: $(listing frames)"
{ "$capture" --png again --frames 2 && cmp -s frames/frame-000002.png again/frame-000002.png; } ||
    fail "--png: the frames are not this run's"
old=$(cd frames && sha256sum ./*)
# A size limit the raw output passes at the third frame: with SIGXFSZ ignored the write fails,
# with its default action the run dies of it.
for action in ignore default; do
    (
        ulimit -f 600
        [ $action = ignore ] && trap '' XFSZ
        exec "$capture" --png frames --raw big.raw --frames 8 --start 7000
    ) 2>err
    code=$?
    if [ $action = ignore ]; then
        expect_one_line $code "$(cat err)" "--png, a write failing part way"
    else
        [ $code -eq $((128 + $(kill -l XFSZ))) ] || fail "SIGXFSZ: exit status $code"
    fi
    [ "$(cd frames && sha256sum ./*)" = "$old" ] || fail "--png, $action: the old frames changed"
    { [ -z "$(leftovers)" ] && [ ! -e big.raw ]; } || fail "--png, $action: left $(ls -A)"
done
# A directory holding anything but frames is refused, and nothing in it changes.
touch frames/notes.txt
"$capture" --png frames --frames 1 2>err
expect_one_line $? "$(cat err)" "--png into a directory with other files"
{ [ -f frames/notes.txt ] && [ "$(listing frames)" = "frame-000001.png frame-000002.png notes.txt " ]; } ||
    fail "--png refused: $(listing frames)"
rm -rf ./*

# --- Two outputs on one open file are refused.
for pair in "/dev/stdout -" "/dev/fd/1 -" "out.raw /dev/stdout"; do
    read -r raw y4m <<<"$pair"
    "$capture" --raw "$raw" --y4m "$y4m" >out.raw 2>err
    expect_one_line $? "$(cat err)" "--raw $raw --y4m $y4m"
    [ ! -s out.raw ] || fail "--raw $raw --y4m $y4m wrote $(stat -c %s out.raw) bytes"
done

[ $failures -eq 0 ] || exit 1
echo "ok: $pairs racing pairs, names at the limit, signals, a killed run, --png, one open file"
