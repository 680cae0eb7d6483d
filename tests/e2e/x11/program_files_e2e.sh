#!/usr/bin/env bash
# End-to-end checks of where the Linux program takes its terrain from and which files it leaves,
# on a private Xvfb server.
# Usage: program_files_e2e.sh CASE FLYOVER PROBE CAPTURE DETAIL
# FLYOVER lies beside DETAIL, the shipped pic.raw; PROBE is x11_saver_probe, CAPTURE
# flyover-capture.
set -u
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../../harness/xvfb.sh"
# shellcheck source=tests/harness/probe_window.sh
source "$(dirname "$0")/../../harness/probe_window.sh"

CASE=$1
FLYOVER=$(realpath "$2")
DETAIL=$(realpath "$5")
use_frame_check "$(realpath "$3")" "$(realpath "$4")"
WORK="$X11_TEST_DIR/work"
mkdir -p "$WORK"

[[ $(dirname "$FLYOVER")/pic.raw -ef $DETAIL ]] || fail "$FLYOVER does not lie beside $DETAIL"

case "$CASE" in
beside)
    # Started in an empty directory, the program flies the terrain beside it, exactly, and
    # leaves the directory empty.
    start_xvfb
    note_saver_start
    (cd "$WORK" && exec "$FLYOVER") 2>"$X11_TEST_DIR/stderr" &
    pid=$!
    track "$pid"
    window=$(wait_window flyover)
    [[ -n $window ]] || fail "no window appeared; stderr: $(<"$X11_TEST_DIR/stderr")"
    shows_frame "$pid" "$DETAIL" "$window" cover 1
    xdotool keydown Escape sleep 0.2 keyup Escape
    wait_exit "$pid" 5 || fail "the program runs on after Escape"
    wait "$pid"
    code=$?
    [[ $code -eq 0 ]] || fail "exit code $code"
    [[ -z $(ls -A "$WORK") ]] || fail "files left in the working directory: $(ls -A "$WORK")"
    ;;

answers)
    # Questions and wrong uses are answered before anything else: no window, no file, even
    # without a display; a run without a display fails as quietly, leaving nothing.
    start_xvfb
    version=$(sed -n 's/^project(flyover VERSION \([0-9.]*\).*/\1/p' \
        "$(dirname "$0")/../../../CMakeLists.txt")
    [[ -n $version ]] || fail "no project version in CMakeLists.txt"
    # A copy with no terrain beside it, which would create the empty pic.raw if it flew.
    mkdir "$X11_TEST_DIR/alone"
    cp "$FLYOVER" "$X11_TEST_DIR/alone/flyover"
    # program | display | arguments | exit code | what standard output starts with | stderr lines
    # (or "unknown": the one line for an unknown option)
    while IFS='|' read -r program display arguments expected out errors; do
        read -r -a args <<<"$arguments"
        [[ $program == alone ]] && program=$X11_TEST_DIR/alone/flyover || program=$FLYOVER
        if [[ $display == unset ]]; then
            (cd "$WORK" && exec env -u DISPLAY "$program" "${args[@]}") \
                >"$X11_TEST_DIR/stdout" 2>"$X11_TEST_DIR/stderr"
        else
            (cd "$WORK" && exec "$program" "${args[@]}") \
                >"$X11_TEST_DIR/stdout" 2>"$X11_TEST_DIR/stderr"
        fi
        code=$?
        what="$program '${arguments}' (DISPLAY $display)"
        [[ $code -eq $expected ]] || fail "$what: exit code $code, not $expected"
        [[ $(head -n 1 "$X11_TEST_DIR/stdout") == "$out"* ]] ||
            fail "$what: standard output is: $(<"$X11_TEST_DIR/stdout")"
        [[ -n $out || ! -s "$X11_TEST_DIR/stdout" ]] || fail "$what: output on stdout"
        if [[ $errors == unknown ]]; then
            [[ $(<"$X11_TEST_DIR/stderr") == "flyover: unknown option '-x' (try --help)" ]] ||
                fail "$what: stderr is: $(<"$X11_TEST_DIR/stderr")"
        else
            [[ $(wc -l <"$X11_TEST_DIR/stderr") -eq $errors ]] ||
                fail "$what: stderr is: $(<"$X11_TEST_DIR/stderr")"
        fi
        [[ -z $(ls -A "$WORK") ]] || fail "$what left: $(ls -A "$WORK")"
    done <<EOF
alone|set|--help|0|Usage: flyover|0
alone|set|-h|0|Usage: flyover|0
alone|set|--version|0|flyover $version|0
alone|set|-x|2||unknown
alone|set|--version -x|2||unknown
alone|unset|--help|0|Usage: flyover|0
alone|unset||1||1
beside|unset||1||1
EOF
    ;;

*)
    fail "unknown case $CASE"
    ;;
esac
echo "PASS: $CASE"
