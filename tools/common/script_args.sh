# shellcheck shell=bash
# The argument grammar every script shares, sourced by each before it changes directory:
#   source "$(dirname "$0")/common/script_args.sh"
#   answer_help "$@"
# -h or --help anywhere prints the script's usage (its comment block from "# Usage:" to the first
# line that is not "# " and text) on standard output and exits 0; usage_error prints one line
# naming the wrong argument, then the usage, on standard error and exits 2.

script_args_file=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)/${BASH_SOURCE[1]##*/}

# usage: prints the usage block of the script that sourced this file.
usage() {
    local line printing=0
    while IFS= read -r line; do
        [[ $line == "# Usage:"* ]] && printing=1
        if [ $printing -eq 1 ]; then
            [[ $line == "# "* ]] || break
            printf '%s\n' "${line#\# }"
        fi
    done <"$script_args_file"
}

# answer_help ARGS...: prints the usage and exits 0 when ARGS hold -h or --help.
answer_help() {
    local argument
    for argument in "$@"; do
        if [ "$argument" = -h ] || [ "$argument" = --help ]; then
            usage
            exit 0
        fi
    done
}

# usage_error MESSAGE: prints "SCRIPT: MESSAGE" and the usage on standard error and exits 2.
usage_error() {
    local name
    name=$(usage | { read -r _ name _ && echo "$name"; })
    printf '%s: %s\n' "$name" "$1" >&2
    usage >&2
    exit 2
}
