#!/bin/sh
# Has qtractor's plug-in scanner scan the CLAP module given as $1, the way qtractor does when it builds
# its plug-in list, and passes if the scanner lists Vusk with 2 audio inputs, 2 audio outputs, no MIDI
# and one parameter. Exits 77 (skipped, an optional tool missing) when qtractor is not installed.
scanner=""
for candidate in /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan /usr/lib/qtractor/qtractor_plugin_scan; do
    [ -x "$candidate" ] && scanner=$candidate && break
done
if [ -z "$scanner" ]; then
    echo "optional tool missing: qtractor (its plug-in scanner)" >&2
    exit 77
fi

# The scanner reads "TYPE:path" lines and answers "TYPE|name|audio ins:outs|midi ins:outs|controls in:out|flags|path|index|id".
listing=$(printf 'CLAP:%s\n' "$1" | QT_QPA_PLATFORM=offscreen timeout 120 "$scanner" 2>&1)
echo "$listing"
echo "$listing" | grep -q "^CLAP|Vusk|2:2|0:0|1:0|[^|]*|$1|0|"
