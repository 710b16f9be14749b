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
    PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")" python3 - "$settings" <<'PY'
import re, sys, xml.etree.ElementTree as ET
from juce_blocks import block_bytes
try:
    values = {v.get("name"): v.get("val") for v in ET.parse(sys.argv[1]).getroot().iter("VALUE")}
except (OSError, ET.ParseError):
    print("none none"); sys.exit()
knob = "none"
text = values.get("filterState", "")
if "." in text:
    found = re.search(rb'<PARAM id="vusk" value="([^"]*)"', block_bytes(text))
    knob = found.group(1).decode() if found else "none"
print(knob, values.get("shouldMuteInput", "none"))
PY
}

# Sends a signal (TERM unless named) and waits up to 5 s for a clean exit, which writes the settings; the exit
# status must be 0. Calls the caller's fail.
end_app() { # [signal]
    local signal=${1:-TERM}
    kill "-$signal" "$app_pid"
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "still running 5 s after SIG$signal"
    wait "$app_pid"
    local status=$?
    app_pid=""
    [ $status -eq 0 ] || fail "SIG$signal ended it with status $status"
}
