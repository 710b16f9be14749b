#!/usr/bin/env bash
# Runs an x86-64 program on an emulated CPU model, so that the builds and kernels this machine's own CPU
# never picks are run as well:
#   under-qemu.sh MODEL command args...   (the command's exit status)
# MODEL is one of qemu-x86_64's: Haswell (AVX2, no AVX-512), Nehalem (SSE4.1, no AVX), core2duo (neither).
# Exit status 77 (ctest's SKIP_RETURN_CODE), an optional tool missing, when qemu-x86_64 (Debian's qemu-user)
# is not installed.
set -euo pipefail

if ! command -v qemu-x86_64 >/dev/null 2>&1; then
    echo "optional tool missing: qemu-x86_64 (Debian's qemu-user)" >&2
    exit 77
fi
model=$1
shift
# The models name a few features the emulator lacks (pcid, x2apic, ...), none of which user code sees;
# it says so on every start.
exec qemu-x86_64 -cpu "$model" "$@" 2> >(grep -v "TCG doesn't support requested feature" >&2)
