#!/usr/bin/env bash
# The standalone program's CPU while drums play, from outside: the program runs on a JACK-paced ALSA
# device (jackd with its dummy driver, ALSA's "jack" PCM plug-in) whose input is the benches' drum loop,
# under a private Xvfb with a window manager (twm), the input not muted, the editor 840 x 630. The CPU of
# the whole process and of its message thread (the main thread) is read from /proc over 30 s, first with
# the window shown, then minimised, then shown again.
#
# Usage: standalone_cpu.sh <Vusk standalone binary> <vusk_drum_loop_player> [seconds, default 30]
# Prints one line per case: % of one core for the whole process and the message thread.
set -euo pipefail

app=$1
player=$2
seconds=${3:-30}
# shellcheck source=standalone-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/standalone-session.sh"
start_session "$player" 1600x1200
open_app "$app"
# The editor at 840 x 630.
size_editor 840 630
sleep 3

connected=$(drums_connected)

ticks=$(getconf CLK_TCK)
# utime + stime of the process and of the main thread, in clock ticks.
cpu() {
    local all main
    all=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    main=$(awk '{print $14 + $15}' "/proc/$app_pid/task/$app_pid/stat")
    echo "$all $main"
}
measure() { # label
    local a0 m0 a1 m1 t0 t1
    read -r a0 m0 < <(cpu)
    t0=$(date +%s.%N)
    sleep "$seconds"
    read -r a1 m1 < <(cpu)
    t1=$(date +%s.%N)
    awk -v l="$1" -v a="$((a1 - a0))" -v m="$((m1 - m0))" -v t0="$t0" -v t1="$t1" -v k="$ticks" \
        'BEGIN { s = t1 - t0; printf "%-28s whole process %5.1f %%   message thread %5.1f %%   (%.1f s)\n", l, 100 * a / k / s, 100 * m / k / s, s }'
}

geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
echo "window $geometry, drum loop ports connected to the input: $connected"
if [ "$connected" -eq 0 ]; then
    echo "the program's input is not on the drum loop; its log:"
    cat "$work/app.log"
    jack_lsp -c
fi
measure "shown, drums"
xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
sleep 2
state=$(xprop -id "$window" WM_STATE 2>/dev/null | awk '/window state/ {print $3}')
echo "minimised: WM_STATE ${state:-none}"
measure "minimised, drums"
# PERF_OUT=file: a profile of the message thread while minimised, for perf report.
if [ -n "${PERF_OUT:-}" ]; then perf record -q -g -t "$app_pid" -o "$PERF_OUT" -- sleep 10 >/dev/null 2>&1 || true; fi
xdotool windowmap --sync "$window" 2>/dev/null || xdotool windowactivate "$window" || true
sleep 2
measure "shown again, drums"
