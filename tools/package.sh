#!/usr/bin/env bash
# Builds the packages with CPack: the Debian package from a native build and the 32-bit Windows
# zip from a cross build (cmake/mingw-i686.cmake). A directory that is not configured yet is
# configured first (the native one always gets FLYOVER_WIN32_DIR); each is then built and packed
# into DIR/packages/, and the packages' paths are printed. `ctest -L package` in the native build
# then checks them. The web site (tools/web.sh --build) is zipped into build-web/packages/.
#   tools/package.sh [NATIVE_DIR [WIN32_DIR [WEB]]]   (default: build build-win32 web)
#   WIN32_DIR "-" skips the Windows zip, WEB "-" the site's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Directories given are taken from the caller's working directory, the defaults from the root.
native=$(realpath -m "${1:-$root/build}")
win32=${2:-$root/build-win32}
[ "$win32" = "-" ] || win32=$(realpath -m "$win32")
web=${3:-web}
jobs=$(nproc)

# pack DIR [CONFIGURE_ARGS...]: configures DIR when new or given arguments, builds and packs it.
pack() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
        cmake -S "$root" -B "$dir" "$@" >/dev/null
    fi
    cmake --build "$dir" -j "$jobs" >/dev/null
    rm -rf "$dir/packages"
    (cd "$dir" && cpack >/dev/null)
    find "$dir/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) -print
}

if [ "$win32" != "-" ]; then
    if [ -f "$win32/CMakeCache.txt" ]; then
        pack "$win32"
    else
        pack "$win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DFLYOVER_WERROR=ON
    fi
    # The native build's zip check finds the Windows build through FLYOVER_WIN32_DIR.
    pack "$native" -DFLYOVER_WIN32_DIR="$win32"
elif [ -f "$native/CMakeCache.txt" ]; then
    pack "$native"
else
    pack "$native" -DFLYOVER_WERROR=ON
fi

if [ "$web" != "-" ]; then
    "$root/tools/web.sh" --build >/dev/null
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-web/native/CMakeCache.txt")
    zip="$root/build-web/packages/flyover-$version-web.zip"
    rm -rf "$root/build-web/packages"
    mkdir -p "$root/build-web/packages"
    # The site's files at the top of a flyover-VERSION-web/ folder, as the other zip lays out.
    (cd "$root/build-web" && rm -rf "flyover-$version-web" && cp -r site "flyover-$version-web" &&
        python3 -m zipfile -c "$zip" "flyover-$version-web" && rm -rf "flyover-$version-web")
    echo "$zip"
fi
