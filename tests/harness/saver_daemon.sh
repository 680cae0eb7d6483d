# shellcheck shell=bash
# The real screensaver daemon for the saver's tests and benchmark (sourced after xvfb.sh, whose
# server must let other local users in: X11_ANY_LOCAL_USER=1): run as an unprivileged user with a
# private HOME whose settings list only the module, so that it blanks the screen with it.

# Prints why the daemon cannot run here and returns 0; returns 1, silent, when it can.
saver_daemon_missing() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "running the daemon as another user needs root"
        return 0
    fi
    if ! command -v xscreensaver >/dev/null; then
        echo "no xscreensaver"
        return 0
    fi
    return 1
}

# start_saver_daemon SAVER DETAIL [ARGS...]: copies the module SAVER and the detail file DETAIL
# where the user can read them and starts the daemon, its only program the module with -detail
# and ARGS; returns once the daemon answers. Sets SAVER_DAEMON_USER and SAVER_DAEMON_PID.
start_saver_daemon() {
    local saver=$1 detail=$2
    shift 2
    SAVER_DAEMON_USER=nobody
    local home="$X11_TEST_DIR/home"
    mkdir -p "$home/bin"
    cp "$saver" "$detail" "$home/bin/"
    cat >"$home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
fade:		False
unfade:		False
lock:		False
splash:		False
programs:	$home/bin/$(basename "$saver") -detail $home/bin/$(basename "$detail") $* \n
SETTINGS
    chmod 755 "$X11_TEST_DIR"
    chown -R "$SAVER_DAEMON_USER:" "$home"
    # NOTE: the daemon launches no module while it runs as root.
    HOME=$home setpriv --reuid="$SAVER_DAEMON_USER" --regid="$(id -g "$SAVER_DAEMON_USER")" \
        --clear-groups xscreensaver --no-splash >"$X11_TEST_DIR/daemon.log" 2>&1 &
    SAVER_DAEMON_PID=$!
    track "$SAVER_DAEMON_PID"
    local i
    for ((i = 0; i < 100; ++i)); do
        xscreensaver-command -version >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the daemon did not answer: $(<"$X11_TEST_DIR/daemon.log")"
}

# Prints the modules that descend from the daemon: other tests may run daemons as the same user.
saver_daemon_modules() {
    ps -e -o pid=,ppid=,comm= | awk -v daemon="$SAVER_DAEMON_PID" '
        { parent[$1] = $2; name[$1] = $3 }
        END {
            for (p in name) {
                if (name[p] != "flyover-saver") continue
                for (q = parent[p]; q > 1 && q != daemon; q = parent[q]) {}
                if (q == daemon) print p
            }
        }'
}

# Has the daemon blank the screen and waits for the module it starts; sets SAVER_DAEMON_MODULE.
activate_saver_daemon() {
    xscreensaver-command -activate >/dev/null || fail "the daemon did not take -activate"
    local i
    for ((i = 0; i < 100; ++i)); do
        SAVER_DAEMON_MODULE=$(saver_daemon_modules)
        [[ -n $SAVER_DAEMON_MODULE ]] && return 0
        sleep 0.1
    done
    fail "the daemon started no module: $(<"$X11_TEST_DIR/daemon.log")"
}

# Has the daemon unblank the screen and waits up to ten seconds for its module to end (the daemon
# ends it by a signal once it has unblanked, which on a busy machine can take more than a second).
deactivate_saver_daemon() {
    xscreensaver-command -deactivate >/dev/null || fail "the daemon did not take -deactivate"
    wait_exit "$SAVER_DAEMON_MODULE" 10 || fail "the module still runs ten seconds after -deactivate"
}
