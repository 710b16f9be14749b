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
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME/.config"
# One server name for every run: JACK's registry has eight server slots and frees one only when a server
# of the same name starts again.
export JACK_DEFAULT_SERVER="vusk-bench"
export JACK_NO_AUDIO_RESERVATION=1

# A private X server (the harness's own way) and a window manager.
# shellcheck source=../../tests/support/xvfb-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/xvfb-session.sh"
start_xvfb 1600x1200x24 || { echo "Xvfb did not start"; exit 1; }
pids+=("$xvfb_pid")
# twm with fonts the bare server has, so that it starts; it iconifies as any ICCCM window manager does.
printf 'TitleFont "fixed"\nResizeFont "fixed"\nMenuFont "fixed"\nIconFont "fixed"\nIconManagerFont "fixed"\nRandomPlacement\n' >"$work/twmrc"
LC_ALL=C twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
pids+=($!)

# JACK paces everything: 48 kHz, 512-frame periods, no sound card.
jackd --no-realtime -d dummy -r 48000 -p 512 -C 2 -P 2 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { echo "jackd did not start:"; cat "$work/jackd.log"; exit 1; }
"$player" >"$work/player.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q playing "$work/player.log" && break; sleep 0.1; done

# ALSA's default device is JACK: the input takes the drum loop, the output goes to the dummy playback.
cat >"$HOME/.asoundrc" <<'ASOUND'
pcm.!default {
    type plug
    slave.pcm "jackio"
}
pcm.jackio {
    type jack
    playback_ports { 0 system:playback_1 1 system:playback_2 }
    capture_ports { 0 vusk_drums:out_1 1 vusk_drums:out_2 }
}
ASOUND

# The input not muted, on ALSA's default device at the JACK rate and period.
cat >"$HOME/.config/Vusk.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
SETTINGS

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
window=""
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Vusk$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window"; cat "$work/app.log"; exit 1; }

# The editor at 840 x 630 inside JUCE's own decoration (a 4-pixel border and a 26-pixel title bar).
xdotool windowsize --sync "$window" $((840 + 8)) $((630 + 30)) || true
sleep 3

connected=$(jack_lsp -c 2>/dev/null | grep -A3 '^vusk_drums:out_1' | grep -c '^ ' || true)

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
