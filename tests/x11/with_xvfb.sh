#!/usr/bin/env bash
# Runs one command with DISPLAY set to a private Xvfb server that ends with it.
# Usage: with_xvfb.sh COMMAND [ARGS...]
set -u
# shellcheck source=tests/x11/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
start_xvfb
"$@"
