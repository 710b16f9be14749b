# Shared steps of the standalone tests, sourced: a private Xvfb (start_xvfb WxH, the harness's own), the
# program's window and its place, and what its settings file holds. The caller sets $work (a scratch folder)
# and keeps xvfb_pid and app_pid for its clean-up.

# shellcheck source=../support/xvfb-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb-session.sh"

# Without these the standalone tests skip (77), naming the optional tool that is missing.
for tool in xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "optional tool missing: $tool"
        exit 77
    }
done

# Starts the binary and waits up to 15 s for its window "Vusk", then for the first paint; sets app_pid,
# window and the window's place (win_x, win_y, win_w, win_h).
open_window() { # binary
    "$1" >"$work/app.log" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name '^Vusk$' 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || return 1
    sleep 1.5
    window_geometry
}

# The window's place on the screen: win_x, win_y, win_w, win_h.
window_geometry() {
    local info
    info=$(xwininfo -id "$window")
    win_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    win_w=$(awk '/Width:/ {print $2}' <<<"$info")
    win_h=$(awk '/Height:/ {print $2}' <<<"$info")
}

# The knob value and the mute as the settings file $settings holds them: "<vusk> <mute>".
saved() {
    python3 - "$settings" <<'PY'
import re, sys, xml.etree.ElementTree as ET
try:
    values = {v.get("name"): v.get("val") for v in ET.parse(sys.argv[1]).getroot().iter("VALUE")}
except (OSError, ET.ParseError):
    print("none none"); sys.exit()
# JUCE's memory-block text: the byte count, a dot, then six bits a character, low bits first.
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
knob = "none"
text = values.get("filterState", "")
if "." in text:
    size, body = text.split(".", 1)
    bits = 0
    for i, c in enumerate(body):
        bits |= table.index(c) << (6 * i)
    data = bits.to_bytes((6 * len(body) + 7) // 8, "little")[: int(size)]
    found = re.search(rb'<PARAM id="vusk" value="([^"]*)"', data)
    knob = found.group(1).decode() if found else "none"
print(knob, values.get("shouldMuteInput", "none"))
PY
}
