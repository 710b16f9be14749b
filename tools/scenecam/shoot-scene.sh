#!/bin/sh
# The README's pictures of the scene: the shipped art in a real window under a private Xvfb, face mode,
# at the knob's room states, half way through a crossfade and in the stress state, at the design size
# and at UI scale 1.5; then a knob sweep 0 -> 100 -> 0 and the same window painted whole, which must match.
#   tools/scenecam/shoot-scene.sh BUILD_DIR [OUT_DIR]
set -eu
build=${1:?build directory}
out=${2:-docs/screenshots}
cam="$build/tools/scenecam/vusk_scenecam"
mkdir -p "$out"

if [ -z "${SCENECAM_UNDER_XVFB:-}" ]; then
    SCENECAM_UNDER_XVFB=1 exec "$(dirname "$0")/../../tests/support/xvfb-session.sh" "$0" "$@"
fi

for size in 560x420 840x630; do
    for knob in 0 20 35 50 75 100; do
        "$cam" still --size "$size" --knob "$knob" --out "$out/scene-knob$knob-$size.png"
    done
    "$cam" still --size "$size" --knob 35 --crossfade-to 75 --out "$out/scene-crossfade-$size.png"
    "$cam" still --size "$size" --knob 35 --stress --out "$out/scene-stress-$size.png"
done

sweep=$(mktemp -d)
"$cam" still --size 560x420 --sweep --knob 0 --out "$out/scene-after-sweep-560x420.png" --reference "$sweep/whole.png"
# Pixels that differ between the sweep's own repaints and a whole repaint: trails, if any.
compare -metric AE "$out/scene-after-sweep-560x420.png" "$sweep/whole.png" null: 2>&1 || true
echo " pixels differ after the sweep"
rm -rf "$sweep"
