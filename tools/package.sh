#!/usr/bin/env bash
# Builds the packages with CPack: the Debian package from a native build, the 32-bit Windows zip
# from a cross build (cmake/mingw-i686.cmake) and the arm64 Debian package from another
# (cmake/aarch64-linux.cmake). A directory that is not configured yet is configured first (the
# native one always gets FLYOVER_WIN32_DIR and FLYOVER_AARCH64_DIR); each is then built and packed
# into DIR/packages/, and the packages' paths are printed. `ctest -L package` in the native build
# then checks them. The web site (tools/web.sh --build) is zipped into build-web/packages/.
# Usage: tools/package.sh [NATIVE_DIR [WIN32_DIR [AARCH64_DIR [WEB]]]]
#   the defaults: build build-win32 build-aarch64 web
#   WIN32_DIR, AARCH64_DIR or WEB "-" skips the Windows zip, the arm64 package or the site's zip
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
answer_help "$@"
[ $# -le 4 ] || usage_error "unexpected argument '$5'"
for argument in "$@"; do
    [[ $argument != -?* ]] || usage_error "unknown option '$argument'"
done
[ "${1:-}" != - ] || usage_error "the native build cannot be skipped"
[[ ${4:-web} =~ ^(web|-)$ ]] || usage_error "WEB is web or -, not '$4'"
root=$(cd "$(dirname "$0")/.." && pwd)
# Directories given are taken from the caller's working directory, the defaults from the root.
native=$(realpath -m "${1:-$root/build}")
win32=${2:-$root/build-win32}
[ "$win32" = "-" ] || win32=$(realpath -m "$win32")
aarch64=${3:-$root/build-aarch64}
[ "$aarch64" = "-" ] || aarch64=$(realpath -m "$aarch64")
web=${4:-web}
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

# cross DIR TOOLCHAIN: packs a cross build, configured for TOOLCHAIN when new.
cross() {
    if [ -f "$1/CMakeCache.txt" ]; then
        pack "$1"
    else
        pack "$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$2" -DFLYOVER_WERROR=ON
    fi
}

# The native build's checks find the cross builds through FLYOVER_WIN32_DIR and
# FLYOVER_AARCH64_DIR.
native_args=()
if [ "$win32" != "-" ]; then
    cross "$win32" mingw-i686.cmake
    native_args+=(-DFLYOVER_WIN32_DIR="$win32")
fi
if [ "$aarch64" != "-" ]; then
    cross "$aarch64" aarch64-linux.cmake
    native_args+=(-DFLYOVER_AARCH64_DIR="$aarch64")
fi
if [ ${#native_args[@]} -eq 0 ] && [ ! -f "$native/CMakeCache.txt" ]; then
    native_args+=(-DFLYOVER_WERROR=ON)
fi
pack "$native" "${native_args[@]}"

if [ "$web" != "-" ]; then
    "$root/tools/web.sh" --build >/dev/null
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-web/native/CMakeCache.txt")
    zip="$root/build-web/packages/flyover-$version-web.zip"
    rm -rf "$root/build-web/packages"
    mkdir -p "$root/build-web/packages"
    # The site's files and the licence at the top of a flyover-VERSION-web/ folder, as the other
    # zip lays out.
    (cd "$root/build-web" && rm -rf "flyover-$version-web" && cp -r site "flyover-$version-web" &&
        cp "$root/LICENSE" "flyover-$version-web/LICENSE" &&
        python3 -m zipfile -c "$zip" "flyover-$version-web" && rm -rf "flyover-$version-web")
    echo "$zip"
fi
