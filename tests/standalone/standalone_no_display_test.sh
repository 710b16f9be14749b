#!/usr/bin/env bash
# Without an X display (DISPLAY unset, empty, or naming a display no server holds) the standalone program
# says why on stderr and exits with a non-zero status, leaving the settings file as it was.
# Usage: standalone_no_display_test.sh <Vusk binary>
set -u

binary=$1
work=$(mktemp -d)
export HOME="$work/home"
settings="$HOME/.config/Vusk.settings"
mkdir -p "$HOME/.config"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/app.log" ] && { echo "--- app.log"; tail -n 20 "$work/app.log"; }
    exit 1
}

printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="0"/>\n</PROPERTIES>\n' \
    >"$settings"
cp "$settings" "$work/original"

# A display number that no server on this machine holds.
free=4711
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

check() { # name, expected reason, env arguments...
    local name=$1 reason=$2
    shift 2
    env "$@" timeout -k 2 20 "$binary" >"$work/app.log" 2>&1
    local status=$?
    [ $status -eq 124 ] && fail "$name: still running after 20 s"
    [ $status -ne 0 ] || fail "$name: exit status 0"
    [ $status -lt 128 ] || fail "$name: ended by signal $((status - 128))"
    grep -q -F "Vusk needs an X11 display ($reason)" "$work/app.log" || fail "$name: stderr does not say why"
    cmp -s "$work/original" "$settings" || fail "$name: the settings file changed"
    [ -e "$settings.damaged" ] && fail "$name: a damaged copy was made"
    echo "$name: exit status $status; stderr: $(grep -m1 'Vusk needs' "$work/app.log")"
}

check "DISPLAY unset" "DISPLAY is not set" -u DISPLAY
check "DISPLAY empty" "DISPLAY is not set" DISPLAY=
check "DISPLAY naming no server" "cannot open display \":$free\"" DISPLAY=":$free"
echo "PASS: without a display the program said so and exited with a non-zero status"
