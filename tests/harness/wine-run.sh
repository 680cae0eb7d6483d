#!/bin/sh
# wine-run.sh PREFIX [PROGRAM [ARGS...]]: runs a Windows program under Wine in the Wine prefix
# PREFIX, creating and initialising the prefix first when it does not exist yet; without a
# program it only does that. Several runs may start at once: the first one initialises the
# prefix while the others wait for it.
set -eu
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# NOTE: a fresh prefix would offer to download Mono and Gecko in a dialog; they are not needed.
export WINEDLLOVERRIDES="mscoree=;mshtml="
if [ ! -f "$prefix/.initialised" ]; then
    (
        flock 9
        if [ ! -f "$prefix/.initialised" ]; then
            # Without a display, so that no process of the prefix stays tied to an X screen.
            env -u DISPLAY wineboot -i >/dev/null 2>&1
            # NOTE: with no window manager (Xvfb) Wine must draw window frames itself, so that the
            # X window is the whole outer rectangle and not the client area alone.
            env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ \
                /d N /f >/dev/null 2>&1
            wineserver -w
            touch "$prefix/.initialised"
        fi
    ) 9>"$prefix.lock"
fi
[ $# -eq 0 ] && exit 0
exec wine "$@"
