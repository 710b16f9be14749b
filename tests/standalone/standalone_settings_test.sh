#!/usr/bin/env bash
# The standalone program keeps what the user set when it dies: under its own Xvfb and a private HOME,
# drag the knob and untick "Mute audio input" (Audio/MIDI Settings, opened from the muted-input notice),
# wait 4 s, kill -9, and start again: the knob and the mute must come back. SIGTERM and SIGINT must end
# it cleanly, writing the settings. Usage: standalone_settings_test.sh <Vusk binary>
set -u

binary=$1
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
settings="$HOME/.config/Vusk.settings"
xvfb_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/app.log" ] && { echo "--- app.log"; tail -n 20 "$work/app.log"; }
    [ -f "$settings" ] && { echo "--- $settings"; cat "$settings"; }
    exit 1
}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x_session.sh
. "$here/x_session.sh"
start_xvfb 1280x1024 || fail "Xvfb did not start within 10 s"

start_app() {
    open_window "$binary" || fail "no Vusk window within 15 s"
}

# A fresh start: input muted, so JUCE shows its 30-pixel notice above the editor.
start_app
muted_h=$win_h

# Drag the knob up: wherever the editor puts a control on "vusk", the blower's dial in the scene (design
# point 35.8, 351.7 of 560 x 420, letterboxed in the editor below JUCE's 4-pixel border, 26-pixel title
# bar and the notice) or a knob in the middle of the editor.
drag_up() { # x y
    xdotool mousemove "$1" "$2" sleep 0.2 mousedown 1
    for step in $(seq 1 10); do xdotool mousemove "$1" $(($2 - 12 * step)) sleep 0.05; done
    xdotool mouseup 1
    sleep 0.3
}
read -r dial_x dial_y mid_x mid_y < <(python3 -c "
w, h = $win_w - 8, $win_h - 4 - 26 - 30 - 4
s = min(w / 560, h / 420)
x0, y0 = $win_x + 4 + (w - 560 * s) / 2, $win_y + 60 + (h - 420 * s) / 2
print(int(x0 + 35.8 * s), int(y0 + 351.7 * s), int($win_x + 4 + w / 2), int($win_y + 60 + h / 2))")
drag_up "$dial_x" "$dial_y"
drag_up "$mid_x" "$mid_y"

# Untick "Mute audio input": the notice's "Settings..." button opens Audio/MIDI Settings, whose first row
# is the toggle (35 % in from the left, half a 24-pixel row down).
xdotool mousemove $((win_x + win_w - 4 - 40)) $((win_y + 30 + 15)) click 1
dialog=""
for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --name '^Audio/MIDI Settings$' 2>/dev/null | head -n1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "Audio/MIDI Settings did not open within 5 s"
sleep 0.5
dialog_info=$(xwininfo -id "$dialog")
dlg_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$dialog_info")
dlg_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$dialog_info")
dlg_w=$(awk '/Width:/ {print $2}' <<<"$dialog_info")
xdotool mousemove $((dlg_x + dlg_w * 35 / 100 + 12)) $((dlg_y + 24)) click 1

sleep 4
read -r knob mute < <(saved)
echo "written within 4 s of the change: knob $knob, mute $mute"
[ "$mute" == "0" ] || fail "the unticked mute was not written within 4 s"
python3 -c "import sys; sys.exit(0 if abs(float('$knob') - 35.0) > 0.05 else 1)" 2>/dev/null \
    || fail "the moved knob was not written within 4 s (saved value $knob)"

kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""

# Started again, it must be unmuted (no notice: 30 pixels less) and hold the knob: a clean SIGTERM writes
# back what it loaded.
start_app
[ $((muted_h - win_h)) -eq 30 ] || fail "after kill -9 the input came back muted (height $win_h, muted $muted_h)"
end_app TERM
read -r knob_after mute_after < <(saved)
echo "after kill -9, a restart and SIGTERM: knob $knob_after, mute $mute_after"
[ "$knob_after" == "$knob" ] || fail "the knob came back as $knob_after, not $knob"
[ "$mute_after" == "0" ] || fail "the mute came back as $mute_after"

start_app
end_app INT
echo "PASS: knob $knob and unmuted input kept across kill -9; SIGTERM and SIGINT end it cleanly"
