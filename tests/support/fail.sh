# shellcheck shell=bash
# How the standalone test scripts give up, sourced by each before it changes directory.

# fail MESSAGE...: prints "FAIL: MESSAGE" on standard error and ends the script with exit code 1.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
