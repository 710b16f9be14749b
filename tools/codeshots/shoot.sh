#!/usr/bin/env bash
# Grabs the code mode screenshots under a private Xvfb: 560 x 420 and 840 x 630, lamp dark and lit.
# Usage: tools/codeshots/shoot.sh <vusk_codeshots binary> [output folder, default docs/screenshots]
set -eu

binary=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
outdir=${2:-$root/docs/screenshots}

for size in "560 420" "840 630"; do
    # shellcheck disable=SC2086 # width and height are two words
    "$root/tests/support/xvfb-session.sh" "$binary" $size "$outdir"
done
