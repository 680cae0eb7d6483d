#!/usr/bin/env bash
# Builds everything and runs every test: the style checks; the 32-bit Windows, 64-bit ARM and
# WebAssembly builds; the native build (unit tests, end-to-end under Xvfb, the Wine, qemu and node
# identity tables); a two-minute soak; the packages; the Windows unit tests under Wine, the ARM
# ones under qemu and the WebAssembly ones under node; the page in Chromium and Firefox; the
# sanitizer build and a one-minute fuzz run. Installs missing Debian packages first.
# A failing stage does not stop the later ones; the run fails if any stage failed.
# Usage: tools/test.sh [--quick]
#   --quick   only the style checks, the native build and its tests
set -uo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
answer_help "$@"
quick=0
for argument in "$@"; do
    case $argument in
        --quick) quick=1 ;;
        *) usage_error "unknown argument '$argument'" ;;
    esac
done
cd "$(dirname "$0")/.." || exit 1
root=$PWD
jobs=$(nproc)

passed=0
failed=0
failures=()

# stage NAME COMMAND...: runs one stage and records its outcome.
stage() {
    local name=$1
    shift
    printf '\n=== %s\n' "$name"
    local start=$SECONDS
    if "$@"; then
        passed=$((passed + 1))
        printf '=== passed in %d s: %s\n' $((SECONDS - start)) "$name"
    else
        failed=$((failed + 1))
        failures+=("$name")
        printf '=== FAILED: %s\n' "$name"
    fi
}

# Formatting by the root .clang-format, and every shell script clean under shellcheck.
style() {
    local status=0
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror || status=1
    # Each script on its own too, as an editor checks it, without following what it sources.
    git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck -x || status=1
    git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck -S warning || status=1
    return $status
}

windows_build() {
    cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DFLYOVER_WERROR=ON >/dev/null &&
        cmake --build build-win32 -j "$jobs"
}

aarch64_build() {
    cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux.cmake" \
        -DFLYOVER_WERROR=ON >/dev/null &&
        cmake --build build-aarch64 -j "$jobs"
}

wasm_build() {
    emcmake cmake -S . -B build-wasm -DFLYOVER_TESTS=ON -DFLYOVER_WERROR=ON >/dev/null &&
        cmake --build build-wasm -j "$jobs"
}

# The site first, then the browser tests from the native build; puppeteer-core from the lock file.
web_site() {
    tools/web.sh --build && (cd tests/harness && npm ci --no-audit --no-fund)
}

native_build() {
    local win32_dir="" aarch64_dir="" wasm_dir="" site_dir=""
    if [ $quick -eq 0 ]; then
        win32_dir="$root/build-win32"
        aarch64_dir="$root/build-aarch64"
        wasm_dir="$root/build-wasm"
        site_dir="$root/build-web/site"
    fi
    # Every output the docs promise must be built: a missing library fails the configure.
    cmake -S . -B build -DFLYOVER_TESTS=ON -DFLYOVER_BENCH=ON -DFLYOVER_WERROR=ON \
        -DFLYOVER_REQUIRE_ALL_OUTPUTS=ON -DFLYOVER_WIN32_DIR="$win32_dir" \
        -DFLYOVER_AARCH64_DIR="$aarch64_dir" -DFLYOVER_WASM_DIR="$wasm_dir" \
        -DFLYOVER_WEB_SITE_DIR="$site_dir" >/dev/null &&
        cmake --build build -j "$jobs"
}

packages() {
    tools/package.sh build build-win32 build-aarch64 &&
        ctest --test-dir build --output-on-failure -L package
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
stage "Style: clang-format and shellcheck" style
if [ $quick -eq 0 ]; then
    stage "32-bit Windows build" windows_build
    stage "64-bit ARM build" aarch64_build
    stage "WebAssembly build" wasm_build
    stage "Web site build" web_site
fi
stage "Native build" native_build
stage "Native tests" ctest --test-dir build --output-on-failure -j "$jobs" -LE browser
if [ $quick -eq 0 ]; then
    stage "Soak: the program under Xvfb for two minutes" tools/soak.sh 120
    stage "Packages: Debian packages (amd64, arm64), Windows zip and web site zip" packages
    # NOTE: Wine now and then crashes a process as it exits, after its test has passed; a test
    # that fails is run once more, so a fault must show twice to fail the stage.
    stage "Windows tests under Wine" ctest --test-dir build-win32 --output-on-failure -j "$jobs" \
        --repeat until-pass:2
    stage "ARM tests under qemu" ctest --test-dir build-aarch64 --output-on-failure -j "$jobs"
    stage "WebAssembly tests under node" ctest --test-dir build-wasm --output-on-failure -j "$jobs"
    stage "Web page in Chromium and Firefox" ctest --test-dir build --output-on-failure -L browser
    stage "Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)" sanitizers
    stage "Fuzzing (60 s)" tests/render/fuzz/run-fuzz.sh 60
fi

printf '\n'
for name in "${failures[@]}"; do
    echo "failed stage: $name"
done
echo "stages: $passed passed, $failed failed"
[ $failed -eq 0 ]
