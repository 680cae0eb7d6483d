#!/usr/bin/env bash
# Installs the Debian packages flyover needs, and only those that are missing.
# Usage: tools/deps.sh [run|web|test]
#   run    what building and running the program needs (the default)
#   web    what building and serving the web page needs
#   test   everything the full test suite needs (cross builds, Wine, qemu, Xvfb, window
#          managers, fuzzing, WebAssembly under node, Chromium, Firefox)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
answer_help "$@"
[ $# -le 1 ] || usage_error "unexpected argument '$2'"

run_packages=(cmake make g++ pkg-config libx11-dev libxi-dev libxext-dev libxrandr-dev libpng-dev
    libwebp-dev libjpeg62-turbo-dev libgif-dev)
web_packages=("${run_packages[@]}" emscripten nodejs node-acorn python3)
test_packages=("${web_packages[@]}" libgtest-dev googletest libbenchmark-dev libxtst-dev
    libxdamage-dev openbox fluxbox icewm jwm wmctrl xvfb xauth xdotool x11-utils imagemagick
    g++-mingw-w64-i686 wine wine32:i386 icoutils x11-xserver-utils clang libclang-rt-14-dev
    unzip file dpkg-dev procps util-linux strace clang-format shellcheck git npm chromium
    firefox-esr xscreensaver mate-screensaver libglib2.0-bin dconf-gsettings-backend
    desktop-file-utils appstream lintian xserver-xorg-core xserver-xorg-video-dummy
    g++-aarch64-linux-gnu qemu-user libc6:arm64 libstdc++6:arm64 libx11-dev:arm64 libxi-dev:arm64
    libxext-dev:arm64 libpng-dev:arm64 libwebp-dev:arm64
    libjpeg62-turbo-dev:arm64 libgif-dev:arm64 libxrandr-dev:arm64)

case "${1:-run}" in
    run) wanted=("${run_packages[@]}") ;;
    web) wanted=("${web_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    *) usage_error "unknown argument '$1'" ;;
esac

missing=()
for p in "${wanted[@]}"; do
    # NOTE: a Node.js from outside Debian brings its own npm and conflicts with Debian's, so npm
    # counts as present when the command is there.
    if [ "$p" = npm ] && command -v npm >/dev/null; then
        continue
    fi
    # NOTE: dpkg-query names foreign packages with their architecture suffix, so ask as written.
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
    echo "flyover needs these Debian packages, to be installed with sudo apt-get:" >&2
else
    echo "Installing the Debian packages flyover needs:" >&2
fi
echo "  ${missing[*]}" >&2
for p in "${missing[@]}"; do
    # Packages of another architecture (i386 for Wine, arm64 for the ARM build) need it enabled.
    if [[ "$p" == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p##*:}"; then
        $sudo dpkg --add-architecture "${p##*:}"
    fi
done
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
