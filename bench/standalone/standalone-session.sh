#!/usr/bin/env bash
# Shared steps of the standalone benches, sourced: the program on a JACK-paced ALSA device (jackd with its
# dummy driver, ALSA's "jack" PCM plug-in) whose input is the benches' drum loop, under a private Xvfb with
# a window manager (twm), the input not muted. Sets work (a scratch folder removed at exit) and pids (ended
# at exit, last first).
#
#   start_session <player> <screen WxH> [pixel scale]
#       the X server, the window manager, JACK and the drum loop; with a pixel scale, an XSETTINGS daemon
#       (xsettingsd) that announces it as Gdk/WindowScalingFactor, which JUCE takes as the display's scale
#   open_app <command...>                   starts the program; sets app_pid and window
#   size_editor <width> <height> [scale]    the window sized so that the editor is width x height (logical)
#   drums_connected                         how many of the program's input ports take the drum loop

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

# shellcheck source=../../tests/support/xvfb-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/xvfb-session.sh"

start_session() { # player screen [pixel scale]
    local player=$1 screen=$2 scale=${3:-}
    # A private X server (the harness's own way) and a window manager.
    start_xvfb "$screen" || { echo "Xvfb did not start"; exit 1; }
    pids+=("$xvfb_pid")

    if [ -n "$scale" ]; then
        command -v xsettingsd >/dev/null || { echo "xsettingsd is not installed"; exit 1; }
        printf 'Gdk/WindowScalingFactor %s\n' "$scale" >"$work/xsettings"
        xsettingsd -c "$work/xsettings" >"$work/xsettingsd.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 100); do xprop -root _XSETTINGS_S0 >/dev/null 2>&1 && break; sleep 0.05; done
        # JUCE reads a display's scale only where the root window has a work area, as a desktop's window
        # manager would set it: the whole screen here.
        local size=${screen%x*}
        [[ $size == *x*x* ]] && size=${size%x*}
        xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, ${size%x*}, ${size#*x}"
    fi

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
}

open_app() { # app [arguments], or a wrapper, its arguments and the app
    "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name '^Vusk$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window"; cat "$work/app.log"; exit 1; }
}

# JUCE draws its own decoration: a 4-pixel border and a 26-pixel title bar, in logical pixels.
size_editor() { # width height [pixel scale]
    local scale=${3:-1}
    xdotool windowsize --sync "$window" $(((${1} + 8) * scale)) $(((${2} + 30) * scale)) || true
}

drums_connected() {
    jack_lsp -c 2>/dev/null | grep -A3 '^vusk_drums:out_1' | grep -c '^ ' || true
}
