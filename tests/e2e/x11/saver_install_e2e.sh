#!/usr/bin/env bash
# End-to-end checks of the screensaver as the package installs it, on a private Xvfb server: the
# build's install rules fill a scratch root, and a user with a fresh HOME gets flyover shown by
# the screensaver that the case names, checked pixel by pixel against flyover-capture's frame.
#   xscreensaver  the menu entry's one step (flyover-saver --add) puts it in the daemon's list,
#                 and the daemon, running already, runs it once it is the one mode chosen
#   mate          MATE's screensaver lists it from its entry, with no step, and runs it
# Usage: saver_install_e2e.sh CASE BUILD_DIR CMAKE PROBE CAPTURE DETAIL
set -u
# shellcheck source=tests/harness/xvfb.sh
source "$(dirname "$0")/../../harness/xvfb.sh"
# shellcheck source=tests/harness/probe_window.sh
source "$(dirname "$0")/../../harness/probe_window.sh"

CASE=$1
BUILD=$(realpath "$2")
CMAKE=$3
DETAIL=$(realpath "$6")
use_frame_check "$(realpath "$4")" "$(realpath "$5")"
ROOT=$X11_TEST_DIR/root
USER_HOME=$X11_TEST_DIR/home
SAVER_USER=nobody
MODULES=/usr/libexec/xscreensaver

skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Installs the build into $ROOT as the package would into /, and makes a fresh HOME.
install_files() {
    DESTDIR=$ROOT "$CMAKE" --install "$BUILD" --prefix /usr >"$X11_TEST_DIR/install.log" 2>&1 ||
        fail "cmake --install: $(<"$X11_TEST_DIR/install.log")"
    # The module reads the detail image beside itself where /usr/share/flyover has none.
    cp "$DETAIL" "$ROOT$MODULES/"
    mkdir -p "$USER_HOME"
    chmod 755 "$X11_TEST_DIR"
    chown "$SAVER_USER:" "$USER_HOME"
}

# Runs a command as the unprivileged user, at home.
as_user() {
    (cd "$USER_HOME" && HOME=$USER_HOME exec setpriv --reuid="$SAVER_USER" \
        --regid="$(id -g "$SAVER_USER")" --clear-groups "$@")
}

# Prints the first live flyover-saver among the processes below process $1.
module_below() {
    local queue=("$1") child name state
    while [[ ${#queue[@]} -gt 0 ]]; do
        for child in $(pgrep -P "${queue[0]}"); do
            { read -r name <"/proc/$child/comm" && read -r _ _ state _ <"/proc/$child/stat"; } \
                2>/dev/null || continue
            if [[ $name == flyover-saver && $state != Z ]]; then
                echo "$child"
                return 0
            fi
            queue+=("$child")
        done
        queue=("${queue[@]:1}")
    done
    return 1
}

# Waits up to $2 seconds for a module to run below process $1; sets MODULE.
wait_module() {
    local i
    for ((i = 0; i < $2 * 10; ++i)); do
        MODULE=$(module_below "$1") && return 0
        sleep 0.1
    done
    return 1
}

# count_entries NAME FILE: the lines ending an entry (in \n) of the resource NAME in FILE.
count_entries() {
    awk -v start="^$1:" '$0 ~ start { on = 1 } on && /\\n\\?$/ { ++n } on && !/\\$/ { on = 0 }
        END { print n + 0 }' "$2"
}

# flies_once DAEMON DETAIL: activated, the daemon below process DAEMON starts a module that shows
# exact frames over DETAIL on the root window, and deactivated, it ends the module.
flies_once() {
    note_saver_start
    xscreensaver-command -activate >/dev/null || fail "the daemon did not take -activate"
    wait_module "$1" 10 || fail "the daemon started no module: $(<"$X11_TEST_DIR/daemon.log")"
    shows_frame "$MODULE" "$2" root cover 4
    xscreensaver-command -deactivate >/dev/null || fail "the daemon did not take -deactivate"
    # NOTE: the daemon ends its module by a signal once it has unblanked, which on a busy machine
    # can take more than a second.
    wait_exit "$MODULE" 10 || fail "the module still runs ten seconds after -deactivate"
}

case_xscreensaver() {
    [[ $(id -u) -eq 0 ]] || skip "running the daemon as another user needs root"
    command -v xscreensaver >/dev/null || skip "no xscreensaver"
    install_files
    # The daemon looks for modules in $MODULES first, then on PATH: here, the scratch root's.
    as_user env PATH="$ROOT$MODULES:$PATH" xscreensaver --no-splash \
        >"$X11_TEST_DIR/daemon.log" 2>&1 &
    local daemon=$!
    track "$daemon"
    local i
    for ((i = 0; i < 100; ++i)); do
        xscreensaver-command -version >/dev/null 2>&1 && break
        sleep 0.1
    done
    # The menu entry's command, its paths in the scratch root.
    local command settings=$USER_HOME/.xscreensaver said
    command=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/flyover-saver-add.desktop")
    [[ $command == "$MODULES/flyover-saver --add" ]] || fail "the menu entry runs $command"
    local words
    read -ra words <<<"$command"
    words[0]=$ROOT${words[0]}
    said=$(as_user "${words[@]}") || fail "$command failed"
    [[ $said == "added flyover to ~/.xscreensaver" ]] || fail "$command said: $said"
    cp "$settings" "$X11_TEST_DIR/added"
    said=$(as_user "${words[@]}") || fail "$command failed the second time"
    [[ $said == "flyover is already in ~/.xscreensaver" ]] || fail "the second time: $said"
    cmp -s "$settings" "$X11_TEST_DIR/added" || fail "the second time changed the file"
    # The daemon's whole list, and flyover after it.
    local defaults entries
    defaults=$(count_entries '[*]programs' /etc/X11/app-defaults/XScreenSaver)
    entries=$(count_entries programs "$settings")
    [[ $entries -eq $((defaults + 1)) ]] || fail "$entries entries, not the daemon's $defaults and one"
    # Chosen as the dialog would: the one mode, by its place in the list.
    local index
    index=$(awk '/^programs:/ { start = NR } start && /flyover-saver/ { print NR - start - 1; exit }' \
        "$settings")
    printf 'mode:\t\tone\nselected:\t%s\nfade:\t\tFalse\nunfade:\t\tFalse\n' "$index" >>"$settings"
    flies_once "$daemon" "$DETAIL"
    # A detail image whose name has a space, quoted for the shell as the settings dialog writes
    # it: the daemon's shell hands it over as one word. Every byte 1: the deposit walk's relief.
    local relief="$USER_HOME/with space/relief.raw"
    mkdir "$USER_HOME/with space"
    head -c 65536 /dev/zero | tr '\0' '\001' >"$relief"
    sed -i "s|flyover-saver --root|& -detail \"$relief\"|" "$settings"
    grep -qF -- "-detail \"$relief\"" "$settings" || fail "the entry did not take -detail"
    flies_once "$daemon" "$relief"
}

case_mate() {
    [[ $(id -u) -eq 0 ]] || skip "a private mount of the modules' directory needs root"
    command -v mate-screensaver >/dev/null || skip "no mate-screensaver"
    unshare -m true 2>/dev/null || skip "no private mount namespace here"
    install_files
    # NOTE: MATE's screensaver runs a module only from its own few directories, $MODULES among
    # them: the scratch root's is mounted there, seen by this test's processes alone.
    cat >"$X11_TEST_DIR/session.sh" <<SESSION
export XDG_DATA_DIRS=$ROOT/usr/share:/usr/share XDG_CURRENT_DESKTOP=MATE
# No accessibility bus or virtual file system: fewer processes on the session's bus.
export NO_AT_BRIDGE=1 GIO_USE_VFS=local
gsettings set org.mate.screensaver mode single &&
    gsettings set org.mate.screensaver themes "['screensavers-flyover-saver']" &&
    gsettings set org.mate.screensaver lock-enabled false || exit 1
mate-screensaver --no-daemon &
screensaver=\$!
for ((i = 0; i < 100; ++i)); do
    mate-screensaver-command --query >/dev/null 2>&1 && break
    sleep 0.1
done
mate-screensaver-command --activate || exit 1
# Until the test is done with it, or has ended without saying so.
while [[ ! -e $X11_TEST_DIR/done && -e /proc/$$ ]]; do sleep 0.1; done
mate-screensaver-command --deactivate
kill "\$screensaver"
wait
SESSION
    note_saver_start
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$ROOT$MODULES" \
        "$MODULES" env HOME="$USER_HOME" setpriv --reuid="$SAVER_USER" \
        --regid="$(id -g "$SAVER_USER")" --clear-groups dbus-run-session -- \
        bash "$X11_TEST_DIR/session.sh" >"$X11_TEST_DIR/session.log" 2>&1 &
    # The session ends itself, the test's end being its cue, so that its bus ends with it.
    local session=$!
    wait_module "$session" 20 || fail "MATE's screensaver started no module: $(<"$X11_TEST_DIR/session.log")"
    tr '\0' ' ' <"/proc/$MODULE/cmdline" | grep -qx "$MODULES/flyover-saver -root " ||
        fail "the module runs as $(tr '\0' ' ' <"/proc/$MODULE/cmdline")"
    shows_frame "$MODULE" "$DETAIL" root cover 4
    touch "$X11_TEST_DIR/done"
    wait_exit "$MODULE" 5 || fail "the module still runs five seconds after the screensaver's end"
    wait_exit "$session" 5 || fail "the session did not end: $(<"$X11_TEST_DIR/session.log")"
}

# The daemon's user is let in; the server still listens on its local socket only.
export X11_ANY_LOCAL_USER=1
start_xvfb 1024x768x24
"case_$CASE"
