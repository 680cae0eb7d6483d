#!/bin/bash
# binary_check.sh WIN32_DIR: inspects the machine code of the Windows build.
#  - The march rounds with an inline fistp: no call to a rounding function of the C library.
#  - Outside the march, float and double arithmetic is SSE2: no object of the program's own
#    libraries other than the march's holds an x87 arithmetic instruction.
#  - The programs are GUI or console executables that import only system DLLs; flyover.exe and
#    the screensaver flyover.scr are GUI programs, each with a version resource and an icon group
#    of 16 to 256 pixels (wrestool, icotool), and the screensaver has its settings dialog.
set -euo pipefail

win32_dir=$1
objdump=i686-w64-mingw32-objdump

# shellcheck source=tests/support/fail.sh
source "$(dirname "$0")/../../support/fail.sh"

mapfile -t libraries < <(find "$win32_dir" -name 'libflyover_*.a' -not -path '*/googletest/*' |
    sort)
[ "${#libraries[@]}" -gt 0 ] || fail "no libflyover_*.a under $win32_dir"

# The disassembly of every object with its relocations, each line prefixed with its object's name.
listing=$(for library in "${libraries[@]}"; do
    "$objdump" -dr --no-show-raw-insn "$library" |
        awk '/file format/ {object = $1; sub(/:$/, "", object); next} {print object "\t" $0}'
done)

march=$(grep -E '^march[^[:space:]]*\.obj' <<<"$listing" || true)
[ -n "$march" ] || fail "no march object found"
grep -qE $'\tfistpll?\\s' <<<"$march" || fail "the march has no fistp"
if grep -E $'DISP32\\s+_+(l|ll)?(rint|round|nearbyint|floor|ceil|trunc)[fl]?$' <<<"$march"; then
    fail "the march calls a rounding function of the C library"
fi

# x87 arithmetic: everything that rounds a result, as opposed to loads, stores, exchanges,
# comparisons and the exact fabs, fchs and frndint.
x87='f(i?(add|sub|subr|mul|div|divr)p?|sqrt|prem1?|sin|cos|sincos|ptan|patan|2xm1|yl2x|yl2xp1|scale|xtract)[slt]?'
outside=$(grep -vE '^march[^[:space:]]*\.obj' <<<"$listing" | grep -E $'\t\\s*[0-9a-f]+:\t'"$x87"'(\s|$)' ||
    true)
if [ -n "$outside" ]; then
    echo "$outside" | head -n 20 >&2
    fail "x87 arithmetic outside the march"
fi
echo "march: $(grep -cE $'\tfistpll?\\s' <<<"$march") fistp; no x87 arithmetic in" \
    "$(grep -vE '^march' <<<"$listing" | cut -f1 | sort -u | wc -l) other objects"

# Windows system DLLs, in lower case; anything else (a compiler runtime DLL) is refused.
system_dlls=' kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll comdlg32.dll shell32.dll ole32.dll ws2_32.dll ntdll.dll '
mapfile -t programs < <(find "$win32_dir" \( -name '*.exe' -o -name '*.scr' \) \
    -not -path '*/CMakeFiles/*' -not -path '*/wineprefix*' | sort)
[ "${#programs[@]}" -gt 0 ] || fail "no programs under $win32_dir"
for program in "${programs[@]}"; do
    headers=$("$objdump" -p "$program")
    while read -r dll; do
        [[ "$system_dlls" == *" $dll "* ]] || fail "$program imports $dll"
    done < <(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers")
    echo "$(basename "$program"): $(awk '/DLL Name:/ {printf "%s ", $3}' <<<"$headers")"
done
icon=$(mktemp)
trap 'rm -f "$icon"' EXIT
for program in flyover.exe flyover.scr; do
    headers=$("$objdump" -p "$win32_dir/bin/$program")
    grep -qE 'Subsystem[[:space:]]+00000002' <<<"$headers" || fail "$program is not a GUI program"
    resources=$(wrestool -l "$win32_dir/bin/$program")
    grep -q 'type=version' <<<"$resources" || fail "$program has no version resource"
    grep -q 'type=group_icon' <<<"$resources" || fail "$program has no icon"
    # NOTE: icotool reads a PNG image (the 256-pixel one) only from a file it can seek in.
    wrestool -x -t14 "$win32_dir/bin/$program" >"$icon"
    sizes=$(icotool -l "$icon" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
    [ "$sizes" = "16 24 32 48 64 128 256 " ] || fail "$program's icon has the sizes $sizes"
    echo "$program: resources $(sed -n 's/.*\[type=\([a-z_ ]*\) offset.*/\1/p' <<<"$resources" |
        sort -u | tr '\n' ' ')(icon of ${sizes% } px)"
done
grep -q 'type=dialog' <<<"$(wrestool -l "$win32_dir/bin/flyover.scr")" ||
    fail "flyover.scr has no settings dialog"
echo "PASS"
