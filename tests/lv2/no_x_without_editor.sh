#!/usr/bin/env bash
# With DISPLAY unset, a host that loads, runs, saves and restores Vusk.lv2 but never asks for its editor
# must see no X connection from the plug-in: JUCE would fall back to ":0.0", and a host whose X server went
# away would die with it. strace records every connect() of the lilv host tests, and none may reach an X
# server's socket. Usage: no_x_without_editor.sh <vusk_lv2_host_tests binary>
set -u
tests=${1:?path to vusk_lv2_host_tests}
for tool in strace xdotool; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xSocket='\.X11-unix/X|/tmp/\.X11-unix'

# The check must be able to see an attempt at all: an X client on ":0.0", where JUCE falls back to.
DISPLAY=:0.0 strace -f -qq -e trace=connect -o "$work/control.log" xdotool getmouselocation > /dev/null 2>&1
if ! grep -Eq "$xSocket" "$work/control.log"; then
    echo "FAIL: strace saw no X connection attempt from xdotool, so it would not see one from Vusk either"
    cat "$work/control.log"
    exit 1
fi

if ! env -u DISPLAY strace -f -qq -e trace=connect -o "$work/vusk.log" "$tests" > "$work/tests.log" 2>&1; then
    echo "FAIL: the LV2 host tests failed under strace"
    cat "$work/tests.log"
    exit 1
fi
tail -n 1 "$work/tests.log"
if grep -Eq "$xSocket" "$work/vusk.log"; then
    echo "FAIL: Vusk.lv2 opened an X connection without an editor:"
    grep -E "$xSocket" "$work/vusk.log"
    exit 1
fi
echo "PASS: $(grep -c 'connect(' "$work/vusk.log") connect() call(s), none to an X server"
