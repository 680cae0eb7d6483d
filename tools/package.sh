#!/usr/bin/env bash
# Builds the packages with CPack: the Debian package from a native build and the 32-bit Windows
# zip from a cross build (cmake/mingw-i686.cmake). A directory that is not configured yet is
# configured first; each is then built and packed into DIR/packages/, and the packages' paths are
# printed. `ctest -L package` in the native build then checks them.
#   tools/package.sh [NATIVE_DIR [WIN32_DIR]]   (default: build build-win32)
#   WIN32_DIR "-" skips the Windows zip.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=${1:-build}
win32=${2:-build-win32}
jobs=$(nproc)

pack() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$dir" "$@" >/dev/null
    fi
    cmake --build "$dir" -j "$jobs" >/dev/null
    rm -rf "$dir/packages"
    (cd "$dir" && cpack >/dev/null)
    find "$dir/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) -print
}

if [ "$win32" != "-" ]; then
    pack "$win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
    pack "$native" -DFLYOVER_WIN32_DIR="$(cd "$win32" && pwd)"
else
    pack "$native"
fi
