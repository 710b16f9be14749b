#!/bin/sh
# Runs a command under a private Xvfb that picks a free display number itself, so that test runs in
# parallel never share or fight over a display. No reset when the last client leaves: the next test would
# find the server restarting. Exits 77 (skipped) when Xvfb is missing.
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed" >&2
    exit 77
fi

numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numberFile"' EXIT

tries=0
while [ ! -s "$numberFile" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done

DISPLAY=":$(head -n 1 "$numberFile")"
export DISPLAY
"$@"
