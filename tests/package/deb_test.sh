#!/usr/bin/env bash
# deb_test.sh PACKAGE_DIR NATIVE_CAPTURE WORK_DIR [ARCH RUNNER...]: checks the Debian package that
# tools/package.sh left in PACKAGE_DIR: its fields and files, then installs it with dpkg -i, runs
# the installed programs from /usr/bin against the build's flyover-capture, and removes it with
# dpkg -r. With ARCH, the package is a cross build's for that Debian architecture: it is unpacked
# with dpkg-deb -x instead, and its programs run there through the command RUNNER (an emulator).
# Exit code 77 (skipped) without a package, or for installing without root or when flyover is
# installed already.
set -euo pipefail
packages=$1
native=$(readlink -f "$2")
work=$3
arch=${4:-$(dpkg --print-architecture)}
runner=("${@:5}")

# shellcheck source=tests/support/fail.sh
source "$(dirname "$0")/../support/fail.sh"

skip() {
    echo "SKIPPED: $*"
    exit 77
}

shopt -s nullglob
debs=("$packages"/flyover_*.deb)
[ ${#debs[@]} -gt 0 ] || skip "no package in $packages: run tools/package.sh first"
[ ${#debs[@]} -eq 1 ] || fail "more than one package in $packages"
deb=${debs[0]}
rm -rf "$work"
mkdir -p "$work"

# The control fields: name, and the libraries the programs link.
[ "$(dpkg-deb -f "$deb" Package)" = flyover ] || fail "the package is not named flyover"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
    fail "the package is for $(dpkg-deb -f "$deb" Architecture), not $arch"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libxext6 libxi6 libpng16-16; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
        fail "Depends lacks $library: $depends"
done

# The files, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
sort >"$work/expected" <<'LIST'
./usr/bin/flyover
./usr/bin/flyover-capture
./usr/bin/flyover-detail
./usr/libexec/xscreensaver/flyover-saver
./usr/share/applications/flyover-saver-add.desktop
./usr/share/applications/flyover.desktop
./usr/share/applications/screensavers/flyover-saver.desktop
./usr/share/doc/flyover/changelog.gz
./usr/share/doc/flyover/copyright
./usr/share/flyover/pic.raw
./usr/share/icons/hicolor/128x128/apps/flyover.png
./usr/share/icons/hicolor/16x16/apps/flyover.png
./usr/share/icons/hicolor/24x24/apps/flyover.png
./usr/share/icons/hicolor/256x256/apps/flyover.png
./usr/share/icons/hicolor/32x32/apps/flyover.png
./usr/share/icons/hicolor/48x48/apps/flyover.png
./usr/share/icons/hicolor/64x64/apps/flyover.png
./usr/share/man/man1/flyover-capture.1.gz
./usr/share/man/man1/flyover-detail.1.gz
./usr/share/man/man1/flyover-saver.1.gz
./usr/share/man/man1/flyover.1.gz
./usr/share/metainfo/example.flyover.flyover.metainfo.xml
./usr/share/xscreensaver/config/flyover-saver.xml
LIST
diff "$work/expected" "$work/files" || fail "the package's files differ from the list above"

# lintian's default checks (the policy's layout, compression, permissions, fields, man pages)
# find no error and no warning.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(<"$work/lintian.log")"
# The copyright file gives the repository's licence terms, and the changelog's newest entry is
# this version.
dpkg-deb --fsys-tarfile "$deb" | tar -x -O ./usr/share/doc/flyover/copyright >"$work/copyright"
awk '/^License: Expat$/ { terms = 1; text = ""; next }
     terms { line = substr($0, 2); text = text (line == "." ? "" : line) "\n" }
     END { printf "%s", text }' "$work/copyright" >"$work/terms"
cmp "$work/terms" <(sed -n '/^Permission/,$p' "$(dirname "$0")/../../LICENSE") ||
    fail "the copyright file's licence differs from LICENSE"
dpkg-deb --fsys-tarfile "$deb" | tar -x -O ./usr/share/doc/flyover/changelog.gz | gzip -d |
    dpkg-parsechangelog -l- -S Version >"$work/changelog-version"
[ "$(<"$work/changelog-version")" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "the changelog's version $(<"$work/changelog-version") is not the package's"

# answers_usage NAME COMMAND...: COMMAND must print a help that begins "Usage: NAME". The help is
# read whole before it is searched: grep -q leaving at its first line would end a program still
# writing a long help by SIGPIPE, which pipefail counts as a failure.
answers_usage() {
    local name=$1 help
    shift
    help=$("$@") || fail "$name's help: exit code $?"
    grep -q "^Usage: $name" <<<"$help" || fail "$name's help does not begin with its usage"
}

# check_programs ROOT: runs the programs found under ROOT/usr (through RUNNER) from the work
# directory: the tool makes the shipped image, and the capture draws what the build's capture
# draws over it.
check_programs() {
    local bin=$1/usr/bin data=$1/usr/share/flyover
    answers_usage flyover-capture "${runner[@]}" "$bin/flyover-capture" --help
    answers_usage flyover-detail "${runner[@]}" "$bin/flyover-detail" --help
    cd "$work"
    "${runner[@]}" "$bin/flyover-detail" - >detail.raw
    cmp detail.raw "$data/pic.raw" || fail "flyover-detail does not make the shipped pic.raw"
    "${runner[@]}" "$bin/flyover-capture" --detail "$data/pic.raw" --frames 3 --raw installed.raw
    "$native" --detail "$data/pic.raw" --frames 3 --raw built.raw
    cmp installed.raw built.raw || fail "the packaged flyover-capture draws other frames"
}

# check_desktop ROOT: the menu entries, the icons, the metadata and the screensaver module's files
# under ROOT pass their validators and say what they should.
check_desktop() {
    local share=$1/usr/share module=$1/usr/libexec/xscreensaver/flyover-saver
    local entry=$share/applications/flyover.desktop
    local saver_entry=$share/applications/screensavers/flyover-saver.desktop
    local add_entry=$share/applications/flyover-saver-add.desktop
    # NOTE: desktop-file-validate hints that the category of screensaver entries is no main
    # category; the desktops list them by it all the same. Warnings and errors fail.
    desktop-file-validate "$entry" "$saver_entry" "$add_entry" >"$work/desktop.log" 2>&1 ||
        fail "desktop-file-validate: $(<"$work/desktop.log")"
    ! grep -v ': hint: ' "$work/desktop.log" || fail "desktop-file-validate is not clean"
    grep -qx 'Exec=flyover' "$entry" || fail "the menu entry does not start flyover"
    grep -qx 'Path=/usr/share/flyover' "$entry" ||
        fail "the menu entry does not start flyover over the shipped terrain"
    grep -qx 'Exec=/usr/libexec/xscreensaver/flyover-saver -root' "$saver_entry" ||
        fail "the screensaver entry does not start the module"
    grep -qx 'Exec=/usr/libexec/xscreensaver/flyover-saver --add' "$add_entry" ||
        fail "the entry that adds the module to the daemon's list does not run flyover-saver --add"
    appstreamcli validate --no-net "$share/metainfo/example.flyover.flyover.metainfo.xml" \
        >"$work/appstream.log" 2>&1 || fail "appstreamcli validate: $(<"$work/appstream.log")"
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
        "$share/xscreensaver/config/flyover-saver.xml" || fail "flyover-saver.xml is not XML"
    grep -q '<screensaver name="flyover-saver"' "$share/xscreensaver/config/flyover-saver.xml" ||
        fail "flyover-saver.xml does not name the module"
    local size
    for size in 16 24 32 48 64 128 256; do
        [ "$(identify -format %wx%h "$share/icons/hicolor/${size}x$size/apps/flyover.png")" = \
            "${size}x$size" ] || fail "the ${size}x$size icon has another size"
    done
    # The largest icon is the README's frame of the flight, pixel for pixel.
    "$native" --detail "$share/flyover/pic.raw" --skip 660 --start 13860 --frames 1 \
        --png "$work/icon-frame"
    cmp <(convert "$share/icons/hicolor/256x256/apps/flyover.png" rgb:-) \
        <(convert "$work/icon-frame/frame-000001.png" rgb:-) ||
        fail "the 256x256 icon is not frame 661 of the flight"
    answers_usage flyover-saver "${runner[@]}" "$module" -help
    local code=0
    "${runner[@]}" "$module" -bogus 2>/dev/null || code=$?
    [ $code -eq 2 ] || fail "flyover-saver -bogus gave exit code $code, not 2"
}

if [ ${#runner[@]} -gt 0 ]; then
    dpkg-deb -x "$deb" "$work/root"
    check_programs "$work/root"
    check_desktop "$work/root"
    echo "PASS: $(basename "$deb") unpacks and its programs match the native build"
    exit 0
fi

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
if dpkg-query -W -f='${Status}' flyover 2>/dev/null | grep -q "ok installed"; then
    skip "a flyover package is installed already; it is left alone"
fi

dpkg -i "$deb" >"$work/dpkg-install.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg-install.log")"
trap 'dpkg -r flyover >/dev/null 2>&1 || true' EXIT

for program in flyover flyover-capture flyover-detail; do
    [ -x "/usr/bin/$program" ] || fail "/usr/bin/$program is not installed"
    if ldd "/usr/bin/$program" | grep -q "not found"; then
        fail "/usr/bin/$program misses libraries: $(ldd "/usr/bin/$program" | grep "not found")"
    fi
done
check_programs ""
check_desktop ""
if ldd /usr/libexec/xscreensaver/flyover-saver | grep -q "not found"; then
    fail "flyover-saver misses libraries: $(ldd /usr/libexec/xscreensaver/flyover-saver)"
fi

dpkg -r flyover >"$work/dpkg-remove.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg-remove.log")"
trap - EXIT
for path in /usr/bin/flyover /usr/bin/flyover-capture /usr/bin/flyover-detail /usr/share/flyover \
    /usr/libexec/xscreensaver/flyover-saver /usr/share/xscreensaver/config/flyover-saver.xml \
    /usr/share/applications/flyover.desktop; do
    [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
echo "PASS: $(basename "$deb") installs, runs and removes cleanly"
