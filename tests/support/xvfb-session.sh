#!/usr/bin/env bash
# Runs a command on a private Xvfb (a free display number, no reset between clients) on which a JUCE
# window can be made without a window manager: JUCE looks up WM_PROTOCOLS and a few more only if they
# exist, and a fresh server has none of them, so they are interned first.
# Usage: xvfb-session.sh [-screen WxHxD] command args...
set -eu
screen=1280x1024x24
if [ "${1:-}" = "-screen" ]; then screen=$2; shift 2; fi

number=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 200); do [ -s "$number" ] && break; sleep 0.05; done
[ -s "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number")"

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "$atom" 8s -set "$atom" x
done
"$@"
