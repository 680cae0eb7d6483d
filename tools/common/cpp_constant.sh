# shellcheck shell=bash
# Reads a whole-number constant from a C++ header, so that scripts and the page take their numbers
# from the one definition the programs compile:
#   source "$(dirname "$0")/common/cpp_constant.sh"

# cpp_constant HEADER NAME: prints the value of `inline constexpr TYPE NAME = DIGITS;` in HEADER
# (a path from the source root's working directory); fails when HEADER has no such line.
cpp_constant() {
    sed -n "s/^inline constexpr [a-z0-9_:]* $2 = \([0-9]*\);$/\1/p" "$1" | grep .
}
