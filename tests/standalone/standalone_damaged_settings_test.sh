#!/usr/bin/env bash
# A damaged settings file must not stop the standalone program: under its own Xvfb and a private HOME,
# start it with ~/.config/Vusk.settings holding a damaged "filterState" (byte counts of -5, -1 and
# 2000000000, a state nested 30,000 deep, another root, junk) beside an unticked mute. Each time it must
# open its window, say on stderr what it ignored, show the muted-input notice and write back the default
# knob with the input muted. A whole state with the mute off must still come back as it was.
# Usage: standalone_damaged_settings_test.sh <Vusk binary> [screenshot folder]
set -u

binary=$1
shots=${2:-}
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME/.config"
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
    exit 1
}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x_session.sh
. "$here/x_session.sh"
start_xvfb 1280x1024 || fail "Xvfb did not start within 10 s"

# Writes the settings file: filterState made by the named recipe, the mute off.
write_settings() { # recipe
    PYTHONPATH="$here" python3 - "$settings" "$1" <<'PY'
import sys
from xml.sax.saxutils import quoteattr
from juce_blocks import binary_xml, block_text
header = '<?xml version="1.0" encoding="UTF-8"?> '
good = block_text(binary_xml(header + '<STATE><PARAM id="vusk" value="80.0"/></STATE>'))
body = good.split(".", 1)[1]
recipes = {
    "whole": good,
    "count-5": "-5." + body,
    "count-1": "-1.",
    "count2000000000": "2000000000." + body,
    "nested30000": block_text(binary_xml(header + "<STATE>" + "<a>" * 30000 + "</a>" * 30000 + "</STATE>")),
    "another-root": block_text(binary_xml(header + '<OTHER><PARAM id="vusk" value="80.0"/></OTHER>')),
    "junk": "Vusk Vusk",
}
with open(sys.argv[1], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
            '  <VALUE name="shouldMuteInput" val="0"/>\n'
            '  <VALUE name="filterState" val=%s/>\n</PROPERTIES>\n' % quoteattr(recipes[sys.argv[2]]))
PY
}

# A fresh start shows the muted-input notice (30 pixels); its height is the muted one.
rm -f "$settings"
open_window "$binary" || fail "no Vusk window within 15 s on a fresh start"
muted_h=$win_h
end_app

# A whole state with the mute off comes back as it was: nothing is ignored.
write_settings whole
open_window "$binary" || fail "no Vusk window within 15 s with a whole state"
grep -q "ignoring" "$work/app.log" && fail "a whole state was reported as ignored"
[ $((muted_h - win_h)) -eq 30 ] || fail "a whole state with the mute off opened muted (height $win_h, muted $muted_h)"
end_app
read -r knob mute < <(saved)
[ "$knob $mute" == "80.0 0" ] || fail "a whole state came back as knob $knob, mute $mute"
echo "whole state: opened unmuted, knob $knob kept"

for recipe in count-5 count-1 count2000000000 nested30000 another-root junk; do
    write_settings "$recipe"
    open_window "$binary" || fail "$recipe: no Vusk window within 15 s (exit status $(wait "$app_pid"; echo $?))"
    grep -q "Vusk: ignoring the saved state in $settings" "$work/app.log" \
        || fail "$recipe: nothing said on stderr about the ignored state"
    [ "$win_h" -eq "$muted_h" ] || fail "$recipe: opened without the muted-input notice (height $win_h, muted $muted_h)"
    if [ -n "$shots" ] && [ "$recipe" == "count-5" ]; then
        mkdir -p "$shots"
        import -window root -crop "${win_w}x${win_h}+${win_x}+${win_y}" "$shots/standalone-damaged-settings.png"
    fi
    end_app
    read -r knob mute < <(saved)
    [ "$knob $mute" == "35.0 1" ] || fail "$recipe: wrote back knob $knob, mute $mute instead of the defaults"
    echo "$recipe: opened muted at the defaults; stderr: $(grep -m1 'ignoring' "$work/app.log")"
done
echo "PASS: every damaged state was ignored with a message; the program opened muted at its defaults"
