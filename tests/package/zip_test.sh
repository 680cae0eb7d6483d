#!/usr/bin/env bash
# zip_test.sh PACKAGE_DIR NATIVE_CAPTURE NATIVE_DETAIL WINE_PREFIX WORK_DIR: unpacks the 32-bit
# Windows zip that tools/package.sh left in PACKAGE_DIR, checks its files, and runs its programs
# under Wine from the unpacked folder against the native build's flyover-capture and pic.raw.
# Exit code 77 (skipped) without a zip.
set -euo pipefail
packages=$1
native=$(readlink -f "$2")
native_detail=$(readlink -f "$3")
prefix=$4
work=$5
runner=$(cd "$(dirname "$0")/../harness" && pwd)/wine-run.sh

# shellcheck source=tests/support/fail.sh
source "$(dirname "$0")/../support/fail.sh"

shopt -s nullglob
zips=("$packages"/flyover-*-win32.zip)
if [ ${#zips[@]} -eq 0 ]; then
    echo "SKIPPED: no zip in $packages: run tools/package.sh first"
    exit 77
fi
[ ${#zips[@]} -eq 1 ] || fail "more than one zip in $packages"
zip=${zips[0]}
rm -rf "$work"
mkdir -p "$work"
unzip -q "$zip" -d "$work"
folder=$work/$(basename "$zip" .zip)
[ -d "$folder" ] || fail "the zip has no top folder $(basename "$folder")"

# The three programs, the screensaver, the shipped pic.raw, the licence and the read-me, side by
# side, and nothing else.
(cd "$folder" && find . -type f | sort) >"$work/files"
printf '%s\n' ./LICENSE.txt ./README.txt ./flyover-capture.exe ./flyover-detail.exe ./flyover.exe \
    ./flyover.scr ./pic.raw >"$work/expected"
diff "$work/expected" "$work/files" || fail "the zip's files differ from the list above"
# Both texts have CRLF line ends, for Notepad; the licence is the repository's, and the read-me
# says what each file is and under which licence.
for text in LICENSE.txt README.txt; do
    ! grep -qv $'\r$' "$folder/$text" || fail "$text has a line that does not end in CRLF"
done
cmp <(tr -d '\r' <"$folder/LICENSE.txt") "$(dirname "$0")/../../LICENSE" ||
    fail "LICENSE.txt is not LICENSE"
while read -r file; do
    grep -q "^${file#./} " "$folder/README.txt" || fail "README.txt does not say what $file is"
done <"$work/files"
grep -q "MIT licence" "$folder/README.txt" || fail "README.txt does not name the licence"
for program in flyover.exe flyover.scr flyover-capture.exe flyover-detail.exe; do
    file -b "$folder/$program" | grep -q "^PE32 executable.*Intel 80386" ||
        fail "$program is not a 32-bit Windows program: $(file -b "$folder/$program")"
done
cmp "$folder/pic.raw" "$native_detail" || fail "the zip's pic.raw differs from the native build's"

# A display is of no use to these programs and would only tie the Wine prefix to it.
unset DISPLAY
cd "$folder"
"$runner" "$prefix" ./flyover-detail.exe remade.raw || fail "flyover-detail.exe failed"
cmp remade.raw pic.raw || fail "flyover-detail.exe does not make the shipped pic.raw"
# Without --detail the capture reads pic.raw from its working directory, as flyover.exe does.
"$runner" "$prefix" ./flyover-capture.exe --frames 3 --raw windows.raw ||
    fail "flyover-capture.exe failed"
"$native" --detail "$native_detail" --frames 3 --raw "$work/linux.raw"
cmp windows.raw "$work/linux.raw" || fail "flyover-capture.exe draws other frames than Linux"
echo "PASS: $(basename "$zip") unpacks and its programs match the native build"
