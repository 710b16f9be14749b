#!/usr/bin/env bash
# Makes docs/scene-playing.gif: the shipped scene playing along with a drum loop, 3 s at 20 frames a
# second, from the editor's own snapshots while it runs in a window on a private Xvfb.
# Usage: make-gif.sh <vusk_sceneanim binary> [output gif]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
out=$(realpath -m "${2:-$here/../../docs/scene-playing.gif}")
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

"$here/../../tests/support/xvfb-session.sh" "$binary" --out "$frames" --seconds 3 --fps 20 --knob 50
# 5 hundredths of a second a frame; no dithering, so the flat art stays flat; 128 colours and only the
# changed pixels per frame keep the file small.
convert -delay 5 -loop 0 "$frames"/frame-*.png +dither -colors 128 -fuzz 1% -layers OptimizeTransparency "$out"
echo "wrote $out"
