#!/usr/bin/env bash
# Builds everything and runs every test: the native build (unit, end-to-end under Xvfb, Wine
# identity), a two-minute soak, the packages, the 32-bit Windows build's tests under Wine, the
# sanitizer build and a one-minute fuzz run.
# Installs missing Debian packages first. Usage: tools/test.sh [--quick]
#   --quick   only the native build and its tests
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

step() { printf '\n=== %s\n' "$*"; }

step "Packages"
tools/deps.sh test

if [ $quick -eq 0 ]; then
    step "32-bit Windows build"
    cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DFLYOVER_WERROR=ON >/dev/null
    cmake --build build-win32 -j "$jobs"
    win32_dir="$root/build-win32"
else
    win32_dir=""
fi

step "Native build"
cmake -S . -B build -DFLYOVER_TESTS=ON -DFLYOVER_BENCH=ON -DFLYOVER_WERROR=ON \
    -DFLYOVER_WIN32_DIR="$win32_dir" >/dev/null
cmake --build build -j "$jobs"

step "Native tests"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ $quick -eq 1 ]; then
    exit 0
fi

step "Soak: the program under Xvfb for two minutes"
tools/soak.sh 120

step "Packages: Debian package and Windows zip"
tools/package.sh build build-win32
ctest --test-dir build --output-on-failure -L package

step "Windows tests under Wine"
ctest --test-dir build-win32 --output-on-failure -j "$jobs"

step "Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DFLYOVER_SANITIZE=ON -DFLYOVER_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitizer

step "Fuzzing (60 s)"
tests/fuzz/run-fuzz.sh 60
