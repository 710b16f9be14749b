#!/usr/bin/env bash
# The scene's blower dial in the standalone program, under its own Xvfb and a private HOME: the editor
# opens in face mode at 840 x 630 on a 1920 x 1080 screen, dragging the dial up raises "vusk", and a
# double-click brings it back to 35. The value is read from the settings file after a clean quit
# (the window's close button). Usage: standalone_dial_test.sh <Vusk binary> <output dir for screenshots>
set -u

binary=$1
outdir=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"

work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
settings="$HOME/.config/Vusk.settings"
xvfb_pid=""
app_pid=""
failures=0

cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
give_up() {
    fail "$*"
    [ -s "$work/app.log" ] && { echo "--- app.log"; tail -n 20 "$work/app.log"; }
    exit 1
}
check_eq() { # what expected actual
    if [ "$2" == "$3" ]; then echo "ok: $1 = $3"; else fail "$1: expected $2, got $3"; fi
}

# shellcheck source=x_session.sh
. "$here/x_session.sh"
start_xvfb 1920x1080 || give_up "Xvfb did not start within 10 s"

# JUCE's window decoration: a 4-pixel border and a 26-pixel title bar, then (while the input is muted)
# a 30-pixel notice above the editor. The editor's top is found from the bottom.
border=4

start_app() {
    open_window "$binary" || give_up "no Vusk window within 15 s"
    editor_w=$((win_w - 2 * border))
    editor_h=$((editor_w * 3 / 4))
    editor_x=$((win_x + border))
    editor_y=$((win_y + win_h - border - editor_h))
    # The dial's hit circle is centred on design point (35.8, 351.7); the editor is the design area.
    dial_x=$((editor_x + editor_w * 358 / 5600))
    dial_y=$((editor_y + editor_h * 3517 / 4200))
}

# The window's close button (the right end of the title bar) saves the state and quits.
quit_app() {
    xdotool mousemove --sync $((win_x + win_w - border - 15)) $((win_y + border + 13)) click 1
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && give_up "still running 10 s after the close button"
    wait "$app_pid"
    app_pid=""
}

saved_vusk() { python3 "$here/saved_knob.py" "$settings"; }

# Fails unless the saved "vusk" passes a test on v, e.g. "v > 50".
check_vusk() { # what python-condition
    local value
    value=$(saved_vusk)
    echo "vusk $1: $value"
    python3 -c "import sys; v = float('$value'); sys.exit(0 if $2 else 1)" 2>/dev/null \
        || fail "vusk $1 is $value, which fails $2"
}

# Pixels of the code mode's slate colours: the knob's value arc and track.
slate_pixels() { # file
    convert "$1" -fill black +opaque "#6F8595" -fill white -opaque "#6F8595" -format "%[fx:round(mean*w*h)]" info:
}

start_app
check_eq "editor size on a 1920x1080 screen" "840x630" "${editor_w}x$((win_h - 4 - 26 - 30 - border))"
shot="$outdir/standalone-face-1920x1080.png"
import -window "$window" "$shot"
check_eq "face mode: no slate knob" "0" "$(slate_pixels "$shot")"

# Drag the dial up by 120 pixels in small steps, as a hand would.
xdotool mousemove --sync "$dial_x" "$dial_y" sleep 0.2 mousedown 1
for step in $(seq 1 10); do xdotool mousemove --sync "$dial_x" $((dial_y - 12 * step)) sleep 0.05; done
xdotool mouseup 1
sleep 0.3
import -window "$window" "$outdir/standalone-face-dial-raised.png"
quit_app
check_vusk "after dragging the dial up" "v > 50"

# Started again on the saved value; a double-click on the dial resets it.
start_app
xdotool mousemove --sync "$dial_x" "$dial_y" sleep 0.2 click --repeat 2 --delay 80 1
sleep 0.3
quit_app
check_vusk "after a double-click on the dial" "abs(v - 35) < 0.01"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
