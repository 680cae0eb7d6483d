#!/usr/bin/env bash
# Builds everything and runs every test: the 64-bit ARM build's tests under qemu, the native build
# (unit, end-to-end under Xvfb, Wine and qemu identity), a two-minute soak, the packages, the
# 32-bit Windows build's tests under Wine, the sanitizer build and a one-minute fuzz run. Installs missing Debian packages first.
# A failing stage does not stop the later ones; the run fails if any stage failed.
# Usage: tools/test.sh [--quick]
#   --quick   only the native build and its tests
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

passed=0
failed=0
failures=()

# stage NAME COMMAND...: runs one stage and records its outcome.
stage() {
    local name=$1
    shift
    printf '\n=== %s\n' "$name"
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("$name")
        printf '=== FAILED: %s\n' "$name"
    fi
}

windows_build() {
    cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DFLYOVER_WERROR=ON >/dev/null &&
        cmake --build build-win32 -j "$jobs"
}

aarch64_build_and_tests() {
    cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux.cmake" \
        -DFLYOVER_WERROR=ON >/dev/null &&
        cmake --build build-aarch64 -j "$jobs" &&
        ctest --test-dir build-aarch64 --output-on-failure -j "$jobs"
}

native_build() {
    local win32_dir="" aarch64_dir=""
    if [ $quick -eq 0 ]; then
        win32_dir="$root/build-win32"
        aarch64_dir="$root/build-aarch64"
    fi
    cmake -S . -B build -DFLYOVER_TESTS=ON -DFLYOVER_BENCH=ON -DFLYOVER_WERROR=ON \
        -DFLYOVER_WIN32_DIR="$win32_dir" -DFLYOVER_AARCH64_DIR="$aarch64_dir" >/dev/null &&
        cmake --build build -j "$jobs"
}

packages() {
    tools/package.sh build build-win32 build-aarch64 && ctest --test-dir build --output-on-failure -L package
}

sanitizers() {
    cmake -S . -B build-asan -DFLYOVER_SANITIZE=ON -DFLYOVER_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        >/dev/null &&
        cmake --build build-asan -j "$jobs" &&
        ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitizer
}

stage "Packages needed" tools/deps.sh test
if [ $failed -ne 0 ]; then
    echo "0 passed, 1 failed"
    exit 1
fi
if [ $quick -eq 0 ]; then
    stage "32-bit Windows build" windows_build
    stage "aarch64 build and tests under qemu" aarch64_build_and_tests
fi
stage "Native build" native_build
stage "Native tests" ctest --test-dir build --output-on-failure -j "$jobs"
if [ $quick -eq 0 ]; then
    stage "Soak: the program under Xvfb for two minutes" tools/soak.sh 120
    stage "Packages: Debian packages (amd64, arm64) and Windows zip" packages
    stage "Windows tests under Wine" ctest --test-dir build-win32 --output-on-failure -j "$jobs"
    stage "Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)" sanitizers
    stage "Fuzzing (60 s)" tests/fuzz/run-fuzz.sh 60
fi

printf '\n'
for name in "${failures[@]}"; do
    echo "failed stage: $name"
done
echo "stages: $passed passed, $failed failed"
[ $failed -eq 0 ]
