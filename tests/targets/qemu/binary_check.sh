#!/bin/bash
# binary_check.sh AARCH64_DIR: inspects the machine code of the ARM build. GCC fuses a multiply and
# an add into one instruction with a single rounding unless told not to, which changes results;
# no object of the program's own (its libraries, programs and tests) may hold such an instruction.
set -euo pipefail

aarch64_dir=$1
objdump=aarch64-linux-gnu-objdump

# shellcheck source=tests/support/fail.sh
source "$(dirname "$0")/../../support/fail.sh"

mapfile -t objects < <(find "$aarch64_dir" -name '*.o' -not -path '*/googletest/*' \
    -not -path '*/CMakeTmp/*' | sort)
[ "${#objects[@]}" -gt 0 ] || fail "no objects under $aarch64_dir: build the ARM tree first"

# Scalar and vector fused forms: fmadd, fmsub, fnmadd, fnmsub, fmla, fmls.
fused=$("$objdump" -d --no-show-raw-insn "${objects[@]}" |
    awk '/file format/ {object = $1; next}
         $2 ~ /^(fn?m(add|sub)|fml[as])$/ {print object " " $0}')
if [ -n "$fused" ]; then
    head -n 20 <<<"$fused" >&2
    fail "fused multiply-add instructions in the program's own code"
fi
echo "PASS: no fused multiply-add in ${#objects[@]} objects"
