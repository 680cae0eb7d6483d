#!/usr/bin/env bash
# The scripts' one grammar: -h or --help prints the usage on standard output and exits 0; a wrong
# argument prints one line naming it and the usage on standard error and exits 2.
#   tests/tools/scripts/script_args_test.sh
# Each script runs with a PATH that holds bash and dirname only and under a timeout, so a script
# that took a wrong argument for a right one fails at its first command instead of starting a
# build or a long run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$(command -v bash)" "$(command -v dirname)" "$work/bin/"

# The first line of each script's usage.
declare -A usage=(
    [tools/test.sh]="Usage: tools/test.sh [--quick]"
    [tools/soak.sh]="Usage: tools/soak.sh [SECONDS]"
    [tests/render/fuzz/run-fuzz.sh]="Usage: tests/render/fuzz/run-fuzz.sh [SECONDS] [LIBFUZZER-OPTION]..."
    [tools/package.sh]="Usage: tools/package.sh [NATIVE_DIR [WIN32_DIR [AARCH64_DIR [WEB]]]]"
    [tools/run.sh]="Usage: tools/run.sh"
    [tools/web.sh]="Usage: tools/web.sh [--build] [--port N] [--out DIR]"
    [tools/seal_site.sh]="Usage: tools/seal_site.sh SITE"
    [tools/deps.sh]="Usage: tools/deps.sh [run|web|test]"
    [tools/icons.sh]="Usage: tools/icons.sh [BUILD_DIR]   (default build)"
    [bench/saver_cpu.sh]="Usage: bench/saver_cpu.sh BUILD_DIR [SECONDS] [WxH]"
    [bench/capture_memory.sh]="Usage: bench/capture_memory.sh BUILD_DIR [FRAMES...]   (default 2000 20000)"
    [bench/wine_saver_cpu.sh]="Usage: bench/wine_saver_cpu.sh [WIN32_DIR [SECONDS]]   (default build-win32, 10)"
)

# SCRIPT | ARGUMENTS (split at spaces) | EXIT CODE
cases=(
    "tools/test.sh|--help|0"
    "tools/test.sh|-h|0"
    "tools/test.sh|--quik|2"
    "tools/test.sh|--quick extra|2"
    "tools/soak.sh|--help|0"
    "tools/soak.sh|--bogus|2"
    "tools/soak.sh|ten|2"
    "tools/soak.sh|10 20|2"
    "tests/render/fuzz/run-fuzz.sh|--help|0"
    "tests/render/fuzz/run-fuzz.sh|60 -fork=2 --help|0"
    "tests/render/fuzz/run-fuzz.sh|sixty|2"
    "tests/render/fuzz/run-fuzz.sh|60 corpus-dir|2"
    "tools/package.sh|--help|0"
    "tools/package.sh|--bogus|2"
    "tools/package.sh|a b c d e|2"
    "tools/package.sh|-|2"
    "tools/package.sh|build - - zip|2"
    "tools/run.sh|--help|0"
    "tools/run.sh|anything|2"
    "tools/web.sh|--help|0"
    "tools/web.sh|--build --help|0"
    "tools/web.sh|--bogus|2"
    "tools/web.sh|--port|2"
    "tools/web.sh|--port x|2"
    "tools/web.sh|--port=65536|2"
    "tools/web.sh|--port 0|2"
    "tools/web.sh|--port -1|2"
    "tools/web.sh|--port=080|2"
    "tools/web.sh|--build --out|2"
    "tools/web.sh|--out=|2"
    "tools/seal_site.sh|--help|0"
    "tools/seal_site.sh|--bogus|2"
    "tools/seal_site.sh|site other|2"
    "tools/deps.sh|--help|0"
    "tools/deps.sh|bogus|2"
    "tools/deps.sh|run web|2"
    "tools/icons.sh|--help|0"
    "tools/icons.sh|--bogus|2"
    "tools/icons.sh|build extra|2"
    "bench/saver_cpu.sh|--help|0"
    "bench/saver_cpu.sh||2"
    "bench/saver_cpu.sh|build ten|2"
    "bench/saver_cpu.sh|build 20 big|2"
    "bench/capture_memory.sh|--help|0"
    "bench/capture_memory.sh||2"
    "bench/capture_memory.sh|--bogus|2"
    "bench/capture_memory.sh|build 2000 lots|2"
    "bench/wine_saver_cpu.sh|--help|0"
    "bench/wine_saver_cpu.sh|--bogus|2"
    "bench/wine_saver_cpu.sh|build-win32 ten|2"
)

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
for entry in "${cases[@]}"; do
    IFS='|' read -r script arguments expected <<<"$entry"
    read -ra args <<<"$arguments"
    code=0
    timeout 20 env -i PATH="$work/bin" bash "$root/$script" "${args[@]}" \
        >"$work/out" 2>"$work/err" || code=$?
    what="$script $arguments"
    if [ "$code" -ne "$expected" ]; then
        fail "$what: exit code $code, not $expected: $(head -c 300 "$work/err")"
        continue
    fi
    if [ "$expected" -eq 0 ]; then
        [ "$(head -n 1 "$work/out")" = "${usage[$script]}" ] ||
            fail "$what: printed '$(head -n 1 "$work/out")'"
        [ ! -s "$work/err" ] || fail "$what: said on standard error: $(head -c 300 "$work/err")"
    else
        [ ! -s "$work/out" ] || fail "$what: printed on standard output: $(head -c 300 "$work/out")"
        [[ $(head -n 1 "$work/err") == "$script: "* ]] ||
            fail "$what: the first line does not name the script: $(head -n 1 "$work/err")"
        [ "$(sed -n 2p "$work/err")" = "${usage[$script]}" ] ||
            fail "$what: the usage does not follow the error: $(head -c 300 "$work/err")"
    fi
done
[ $failed -eq 0 ] && echo "script arguments: ${#cases[@]} cases passed"
exit $failed
