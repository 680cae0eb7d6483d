# shellcheck shell=bash
# An X server with RandR outputs for the tests of monitors (sourced after xvfb.sh): Xorg with its
# dummy video driver on a free display, no input devices, its outputs then set up with xrandr.
# Xvfb has one output and ignores the monitors that xrandr asks for.

# Prints why Xorg's dummy server cannot run here and returns 0; returns 1, silent, when it can.
xorg_dummy_missing() {
    if [[ $(id -u) -ne 0 ]]; then
        # NOTE: Xorg started by another user finds no configuration of its own and no console.
        echo "Xorg's dummy server needs root"
        return 0
    fi
    if [[ ! -x /usr/lib/xorg/Xorg || ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
        echo "no Xorg with its dummy driver (xserver-xorg-core, xserver-xorg-video-dummy)"
        return 0
    fi
    if ! command -v xrandr >/dev/null; then
        echo "no xrandr (x11-xserver-utils)"
        return 0
    fi
    return 1
}

# Starts Xorg with the dummy driver on the first free display, exports DISPLAY once it accepts
# clients, and sets XVFB_PID to its process, as start_xvfb does, for fail() and the checks; its
# log is $X11_TEST_DIR/xorg/xorg.log.
start_xorg_dummy() {
    local dir="$X11_TEST_DIR/xorg"
    mkdir -p "$dir/conf.d"
    # NOTE: Xorg run by root takes -config and -configdir only as paths relative to the working
    # directory (or under /etc/X11), and a directory only when it holds a .conf file; the
    # system's /usr/share/X11/xorg.conf.d is read as well, but no device is added from it.
    echo "# nothing beyond ../xorg.conf" >"$dir/conf.d/00-empty.conf"
    cat >"$dir/xorg.conf" <<'CONFIG'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 32768
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
EndSection
CONFIG
    : >"$X11_TEST_DIR/display"
    # NOTE: -sharevts and -novtswitch keep a server started from a console off its terminal.
    (cd "$dir" && exec /usr/lib/xorg/Xorg -config xorg.conf -configdir conf.d \
        -logfile "$dir/xorg.log" -displayfd 3 -nolisten tcp -noreset -sharevts -novtswitch \
        3>"$X11_TEST_DIR/display" 2>"$X11_TEST_DIR/xvfb.log") &
    XVFB_PID=$!
    track "$XVFB_PID"
    wait_display Xorg
}

# set_outputs GEOMETRY...: one output of the dummy driver for each WxH+X+Y given, in order
# (DUMMY0, DUMMY1, ...), the others off, the screen the size that holds them all.
set_outputs() {
    local arguments=() index=0 width=0 height=0 geometry
    for geometry in "$@"; do
        [[ $geometry =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "bad geometry $geometry"
        local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
        local mode="${w}x${h}"
        # A mode of that size, made once; the timings matter to no one.
        xrandr --newmode "$mode" 60 "$w" $((w + 8)) $((w + 16)) $((w + 24)) \
            "$h" $((h + 3)) $((h + 6)) $((h + 9)) 2>/dev/null
        xrandr --addmode "DUMMY$index" "$mode" || fail "xrandr cannot add $mode to DUMMY$index"
        arguments+=(--output "DUMMY$index" --mode "$mode" --pos "${x}x${y}")
        width=$((x + w > width ? x + w : width))
        height=$((y + h > height ? y + h : height))
        index=$((index + 1))
    done
    local output
    for output in $(xrandr | awk '/^DUMMY[0-9]+ / { print $1 }'); do
        [[ ${output#DUMMY} -ge $index ]] && arguments+=(--output "$output" --off)
    done
    xrandr --fb "${width}x${height}" "${arguments[@]}" || fail "xrandr cannot set the outputs"
}
