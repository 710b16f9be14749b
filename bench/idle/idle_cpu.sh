#!/usr/bin/env bash
# What a loaded plug-in costs its host while drums play through it and nobody opens its editor: the CPU and
# wake-ups of every thread of the host process, read from /proc over a window after a settling time, for
#   - Vusk.lv2 in Debian's jalv without a GUI, on a private JACK server (dummy driver, 48 kHz, 512 frames)
#     whose input is the benches' drum loop;
#   - LSP Compressor Stereo in the same jalv, for reference;
#   - Vusk.clap in a host that offers no host extension (vusk_clap_bare_host), where the plug-in runs
#     JUCE's own message thread.
# CPU is a thread's time on a CPU (schedstat), wake-ups its voluntary context switches (each time it slept
# and was woken). The DSP thread is the busiest thread other than JUCE's message thread ("JUCE Plugin Msg");
# "rest" is the whole process less the DSP thread.
#
# Usage: idle_cpu.sh <folder holding Vusk.lv2> <Vusk.clap> <vusk_clap_bare_host> <vusk_drum_loop_player>
#                    [seconds measured, default 30] [seconds to settle first, default 10]
# VERBOSE=1 prints every thread of each case as well.
set -euo pipefail

lv2dir=$(realpath "${1:?folder holding Vusk.lv2}")
clap=${2:?Vusk.clap}
barehost=${3:?vusk_clap_bare_host}
player=${4:?vusk_drum_loop_player}
seconds=${5:-30}
settle=${6:-10}
lsp=http://lsp-plug.in/plugins/lv2/compressor_stereo

for tool in jackd jalv jack_lsp jack_connect; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 1; }
done

work=$(mktemp -d)
pids=()
host="" # the host being measured, ended by its case
cleanup() {
    exec 3>&- 2> /dev/null || true
    [ -n "$host" ] && kill "$host" 2> /dev/null && wait "$host" 2> /dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2> /dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# One server name for every run: JACK's registry has eight server slots and frees one only when a server of
# the same name starts again.
export JACK_DEFAULT_SERVER=vusk-idle-bench
export JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_lsp > /dev/null 2>&1 || { echo "jackd did not start:"; cat "$work/jackd.log"; exit 1; }
"$player" > "$work/player.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q playing "$work/player.log" && break; sleep 0.1; done
grep -q playing "$work/player.log" || { echo "the drum loop did not start:"; cat "$work/player.log"; exit 1; }

# One line per thread: id, name, ns on a CPU, voluntary context switches.
threads() { # pid
    local t
    for t in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${t##*/}" "$(tr ' ' _ < "$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")" \
            "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")"
    done 2> /dev/null | sort
}

measure() { # label, pid
    local label=$1 pid=$2
    sleep "$settle"
    threads "$pid" > "$work/before"
    local t0 t1
    t0=$(date +%s.%N)
    sleep "$seconds"
    threads "$pid" > "$work/after"
    t1=$(date +%s.%N)
    join "$work/before" "$work/after" | awk -v label="$label" -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
        -v verbose="${VERBOSE:-0}" '
        {
            cpu = ($6 - $3) / 1e7 / s; wakes = ($7 - $4) / s; all += cpu
            if (verbose) printf "    %-8s %-16s %6.3f %%  %7.1f wake-ups/s\n", $1, $2, cpu, wakes
            if ($2 == "JUCE_Plugin_Msg") { msgCpu = cpu; msgWakes = wakes; found = 1 }
            else if (cpu > dsp) dsp = cpu
        }
        END {
            msg = found ? sprintf ("%7.1f /s  %6.3f %%", msgWakes, msgCpu) : sprintf ("%7s /s  %6s %%", "-", "-")
            printf "%-34s %6.2f %%  %6.2f %%  %6.2f %%   %s\n", label, all, dsp, all - dsp, msg
        }'
}

run_jalv() { # label, uri, left input, right input
    local client=vusk_idle_jalv
    rm -f "$work/stdin"
    mkfifo "$work/stdin"
    exec 3<> "$work/stdin"
    jalv -x -n "$client" "$2" <&3 > "$work/jalv.log" 2>&1 &
    host=$!
    for _ in $(seq 100); do jack_lsp 2> /dev/null | grep -qx "$client:$4" && break; sleep 0.1; done
    if ! { jack_connect vusk_drums:out_1 "$client:$3" && jack_connect vusk_drums:out_2 "$client:$4"; }; then
        echo "jalv did not bring up $2:"
        cat "$work/jalv.log"
        exit 1
    fi
    measure "$1" "$host"
    kill -INT "$host"
    wait "$host" 2> /dev/null || true
    host=""
    exec 3>&-
}

run_bare_clap() { # label
    "$barehost" "$clap" > "$work/clap.log" 2>&1 &
    host=$!
    for _ in $(seq 100); do grep -q playing "$work/clap.log" && break; sleep 0.1; done
    grep -q playing "$work/clap.log" || { echo "the bare CLAP host did not start:"; cat "$work/clap.log"; exit 1; }
    measure "$1" "$host"
    kill -TERM "$host"
    wait "$host" 2> /dev/null || true
    host=""
}

echo "idle with drums playing: $settle s to settle, then $seconds s; % of one core"
printf "%-34s %8s  %8s  %8s   %s\n" "" "process" "DSP" "rest" "JUCE message thread"
export LV2_PATH="$lv2dir:${LV2_PATH:-/usr/lib/lv2}"
run_jalv "Vusk.lv2 in jalv, no GUI" https://tavisk.audio/lv2/vusk audio_in_1 audio_in_2
run_jalv "LSP Compressor Stereo in jalv" "$lsp" in_l in_r
run_bare_clap "Vusk.clap, host without extensions"
