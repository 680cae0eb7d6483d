#!/bin/sh
# qemu-run.sh PROGRAM [ARGS...]: runs a 64-bit ARM Linux program under qemu-aarch64 in user mode.
set -eu
# NOTE: the programs run on Debian's arm64 libraries installed through multiarch, the dynamic
# loader (/lib/ld-linux-aarch64.so.1) and the C library included, as on an arm64 Debian system.
# The cross compilers' own sysroot (/usr/aarch64-linux-gnu, qemu's usual -L prefix) is not used:
# its loader with the multiarch C library, of another Debian revision, hangs starting a thread.
unset QEMU_LD_PREFIX
exec qemu-aarch64 "$@"
