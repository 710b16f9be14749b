#!/usr/bin/env bash
# The engine's hot loops are also built for AVX2 and for x86-64-v4 (AVX-512), and the CPU picks one as
# the program loads. Every build must give the same samples: the digests of the engine's output on drums
# from this CPU and from qemu's Haswell (the AVX2 build) and Nehalem (the baseline build) must be equal.
#   clones-agree.sh DIGEST_PROGRAM [SECONDS [MODEL...]]   (vusk_engine_digest; 4 s; Haswell and Nehalem;
#   exit status 77 when qemu-x86_64 is missing)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# glibc picks builds of its own for exp, log, pow and others as it loads, its FMA ones where the CPU has
# FMA and AVX2; those round some results differently, which the engine carries into its output (knob
# moving: up to -88 dB below the peak). That is not what is compared here: every run takes glibc's
# baseline builds, while the engine's own pick, made by the compiler's runtime, is left to the CPU.
export GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4
program=$1
seconds=${2:-4}
shift $(($# < 2 ? $# : 2))
models=("$@")
[ $# -gt 0 ] || models=(Haswell Nehalem)

native=$("$program" "$seconds")
status=0
builds="$(head -n 1 <<<"$native" | cut -d' ' -f2) (this CPU)"
for model in "${models[@]}"; do
    emulated=$("$here/../support/under-qemu.sh" "$model" "$program" "$seconds") || exit $?
    builds="$builds, $(head -n 1 <<<"$emulated" | cut -d' ' -f2) ($model)"
    if ! diff <(tail -n +2 <<<"$native") <(tail -n +2 <<<"$emulated") >/dev/null; then
        echo "the engine's output differs between this CPU and qemu's $model:"
        diff <(echo "$native") <(echo "$emulated") || true
        status=1
    fi
done
echo "builds compared: $builds"
[ $status -eq 0 ] && echo "$(($(wc -l <<<"$native") - 1)) cases, the same digests from every build"
exit $status
