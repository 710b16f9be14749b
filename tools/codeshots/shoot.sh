#!/usr/bin/env bash
# Grabs the code mode screenshots under a private Xvfb: 560 x 420 and 840 x 630, lamp dark and lit.
# Usage: tools/codeshots/shoot.sh <vusk_codeshots binary> [output folder, default docs/screenshots]
set -eu

binary=$1
outdir=${2:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}

for size in "560 420" "840 630"; do
    # shellcheck disable=SC2086 # width and height are two words
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$binary" $size "$outdir"
done
