#!/usr/bin/env bash
# The whole settings file, damaged or unwritable, through the real program under its own Xvfb and a private
# HOME. Usage: standalone_settings_file_test.sh <Vusk binary>
#  - A file that is not a settings document (nested 30,000 deep as the audio setup or under PROPERTIES, a
#    byte that is not UTF-8, a cut closing tag, another root, random bytes, nothing) beside an intact knob
#    of 80 and an unticked mute: the program opens muted at its defaults, says on stderr what it reset and
#    where the file went, and the file is kept byte for byte as Vusk.settings.damaged.
#  - A value that is XML nested 30,000 deep in an attribute: only that value is reset; the knob and the
#    mute stay, and a copy of the file is kept.
#  - A mute value that is not the "0" or "1" Vusk writes: the program opens muted, says so, keeps the knob.
#  - Settings that cannot be saved (a directory in the file's place, ~/.config a file, a read-only folder
#    or file): the program runs, and says once on stderr that it cannot save and why.
#  - A state crowded with 100,000 unknown attributes loads, and the exit saves it quickly without them.
set -u

binary=$1
work=$(mktemp -d)
chmod 755 "$work"
export HOME="$work/home"
config="$HOME/.config"
settings="$config/Vusk.settings"
damaged="$settings.damaged"
xvfb_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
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

# Permissions do not hold root back, so the read-only cases run the program as nobody when the test is root.
program=$binary
as_user() { # settings owned by the user that runs the program
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 65534:65534 "$HOME"
        printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups "%s"\n' "$binary" >"$work/as-nobody"
        chmod 755 "$work/as-nobody"
        program="$work/as-nobody"
    fi
}

fresh_home() {
    chmod -R u+w "$HOME" 2>/dev/null
    rm -rf "$HOME"
    mkdir -p "$config"
    program=$binary
}

# Writes the settings file by the named recipe around a whole state with the knob at 80 and the mute off.
write_settings() { # recipe
    PYTHONPATH="$here" python3 - "$settings" "$1" <<'PY'
import random, sys
from xml.sax.saxutils import quoteattr
from juce_blocks import binary_xml, block_text
state = '<?xml version="1.0" encoding="UTF-8"?> <STATE><PARAM id="vusk" value="80.0"/></STATE>'
recipe = sys.argv[2]
mute = "0"
extra = ""
if recipe.startswith("mute="):
    mute = recipe[5:]
if recipe == "crowded":
    attributes = "".join(' unknown%d="%d"' % (i, i % 10) for i in range(100000))
    state = ('<?xml version="1.0" encoding="UTF-8"?> <STATE partLevelDb="-30.0" partSeconds="3.0"%s>'
             '<PARAM id="vusk" value="80.0" note="unknown"/><EXTRA/></STATE>' % attributes)
deep = "<a>" * 30000 + "</a>" * 30000
if recipe == "deep-audio-setup":
    extra = '  <VALUE name="audioSetup">%s</VALUE>\n' % deep
if recipe == "deep-element":
    extra = "  %s\n" % deep
if recipe == "deep-value-text":  # unescaped: JUCE reads it as it stands, and 60,000 entities take it seconds
    extra = '  <VALUE name="audioSetup" val="%s"/>\n' % deep
text = ('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
        '  <VALUE name="shouldMuteInput" val=%s/>\n'
        '  <VALUE name="filterState" val=%s/>\n%s</PROPERTIES>\n'
        % (quoteattr(mute), quoteattr(block_text(binary_xml(state))), extra)).encode()
if recipe == "bad-utf8":
    text = text.replace(b'name="filterState"', b'name="filter\xffState"')
if recipe == "cut-closing-tag":
    text = text[: text.rindex(b"</PROPERTIES>") + 7]
if recipe == "another-root":
    text = text.replace(b"PROPERTIES>", b"SETTINGS>")
if recipe == "random-bytes":
    text = random.Random(29).randbytes(4096)
if recipe == "empty":
    text = b""
open(sys.argv[1], "wb").write(text)
PY
}

said() { grep -c -F "$1" "$work/app.log"; }

# A fresh start shows the muted-input notice (30 pixels); its height is the muted one.
fresh_home
open_window "$binary" || fail "no Vusk window within 15 s on a fresh start"
muted_h=$win_h
end_app
[ "$(said "Vusk:")" -eq 0 ] || fail "a fresh start said something: $(cat "$work/app.log")"

# A whole file comes back as it was, muted or not, and nothing is said or copied.
fresh_home
write_settings whole
open_window "$binary" || fail "no Vusk window within 15 s with whole settings"
[ $((muted_h - win_h)) -eq 30 ] || fail "whole settings with the mute off opened muted"
end_app
[ "$(saved)" == "80.0 0" ] || fail "whole settings came back as $(saved)"
[ "$(said "Vusk:")" -eq 0 ] || fail "whole settings: something was said: $(cat "$work/app.log")"
[ -e "$damaged" ] && fail "whole settings: a damaged copy was made"
echo "whole: knob and mute kept, nothing said"

for recipe in deep-audio-setup deep-element bad-utf8 cut-closing-tag another-root random-bytes empty; do
    fresh_home
    write_settings "$recipe"
    cp "$settings" "$work/original"
    open_window "$binary" || fail "$recipe: no Vusk window within 15 s (exit status $(wait "$app_pid"; echo $?))"
    [ "$win_h" -eq "$muted_h" ] || fail "$recipe: opened without the muted-input notice"
    end_app
    [ "$(said "Vusk: $settings is not a settings file")" -eq 1 ] || fail "$recipe: stderr does not say the file is damaged"
    [ "$(said "moved it to $damaged")" -eq 1 ] || fail "$recipe: stderr does not say where the file went"
    cmp -s "$work/original" "$damaged" || fail "$recipe: $damaged is not the file as it was"
    [ "$(saved)" == "35.0 1" ] || fail "$recipe: wrote back $(saved) instead of the defaults, muted"
    echo "$recipe: opened muted at the defaults; stderr: $(grep -m1 'Vusk:' "$work/app.log")"
done

# XML nested 30,000 deep as a value's text: that value alone is reset.
fresh_home
write_settings deep-value-text
cp "$settings" "$work/original"
open_window "$binary" || fail "deep-value-text: no Vusk window within 15 s (exit status $(wait "$app_pid"; echo $?))"
[ $((muted_h - win_h)) -eq 30 ] || fail "deep-value-text: the mute was lost"
end_app
[ "$(said "the setting \"audioSetup\" in $settings is XML that is cut or nested deeper")" -eq 1 ] \
    || fail "deep-value-text: stderr does not name the reset value"
[ "$(said "kept as $damaged")" -eq 1 ] || fail "deep-value-text: stderr does not say where the copy is"
cmp -s "$work/original" "$damaged" || fail "deep-value-text: $damaged is not the file as it was"
[ "$(saved)" == "80.0 0" ] || fail "deep-value-text: wrote back $(saved) instead of the knob and mute it had"
grep -q "<a><a><a>" "$settings" && fail "deep-value-text: the deep value was saved again"
echo "deep-value-text: only the audio setup was reset"

# Only "0" unmutes; anything else is muted, and said.
for value in true "" yes maybe; do
    fresh_home
    write_settings "mute=$value"
    open_window "$binary" || fail "mute \"$value\": no Vusk window within 15 s"
    [ "$win_h" -eq "$muted_h" ] || fail "mute \"$value\": opened unmuted"
    end_app
    [ "$(said "\"shouldMuteInput\" in $settings reads \"$value\", not 0 or 1: the input starts muted")" -eq 1 ] \
        || fail "mute \"$value\": stderr does not say the input starts muted"
    [ "$(saved)" == "80.0 1" ] || fail "mute \"$value\": wrote back $(saved) instead of the knob, muted"
    echo "mute \"$value\": opened muted, knob kept"
done

# Settings that cannot be saved: the program runs, and says why once.
unsaved_case() { # name, expected reason
    open_window "$program" || fail "$1: no Vusk window within 15 s"
    end_app
    [ "$(said "Vusk: cannot save the settings to $settings ($2)")" -eq 1 ] \
        || fail "$1: stderr does not say once that the settings cannot be saved because $2"
    [ "$(said "cannot save")" -eq 1 ] || fail "$1: the failure was said more than once"
    echo "$1: $(grep -m1 'cannot save' "$work/app.log")"
}

fresh_home
rm -rf "$config"
echo "not a folder" >"$config"
unsaved_case "~/.config a file" "$config is a file, not a folder"

fresh_home
write_settings whole
as_user
chmod 555 "$config"
unsaved_case "read-only ~/.config" "the folder $config is not writable"
chmod 755 "$config"
[ "$(saved)" == "80.0 0" ] || fail "read-only ~/.config: the settings changed"

fresh_home
write_settings whole
cp "$settings" "$work/original"
as_user
chmod 444 "$settings"
unsaved_case "read-only settings file" "$settings is read-only"
cmp -s "$work/original" "$settings" || fail "read-only settings file: it was written over"

fresh_home
mkdir "$settings"
open_window "$binary" || fail "a directory in its place: no Vusk window within 15 s"
[ "$win_h" -eq "$muted_h" ] || fail "a directory in its place: opened unmuted"
end_app
[ "$(said "Vusk: $settings is a directory, not a settings file")" -eq 1 ] \
    || fail "a directory in its place: stderr does not say so"
[ "$(said "Vusk:")" -eq 1 ] || fail "a directory in its place: more was said: $(cat "$work/app.log")"
[ -d "$settings" ] || fail "a directory in its place: it is gone"
echo "a directory in its place: $(grep -m1 'Vusk:' "$work/app.log")"

# A state crowded with unknown attributes: the exit's save takes well under the 5 s end_app allows and
# drops them.
fresh_home
write_settings crowded
open_window "$binary" || fail "crowded: no Vusk window within 15 s"
[ $((muted_h - win_h)) -eq 30 ] || fail "crowded: the mute was lost"
started=$(date +%s%N)
end_app
echo "crowded: exit with its save took $((($(date +%s%N) - started) / 1000000)) ms"
[ "$(saved)" == "80.0 0" ] || fail "crowded: came back as $(saved)"
PYTHONPATH="$here" python3 - "$settings" <<'PY' || fail "crowded: the saved state still holds what Vusk does not read"
import sys, xml.etree.ElementTree as ET
from juce_blocks import block_bytes
values = {v.get("name"): v.get("val") for v in ET.parse(sys.argv[1]).getroot().iter("VALUE")}
xml = block_bytes(values["filterState"])[8:-1].decode()
print("crowded: saved", xml)
sys.exit(0 if "unknown" not in xml and "EXTRA" not in xml and 'partLevelDb="-30.0"' in xml else 1)
PY
echo "PASS: damaged and unwritable settings were said, kept and survived; a crowded state was saved without its clutter"
