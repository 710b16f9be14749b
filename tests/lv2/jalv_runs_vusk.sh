#!/usr/bin/env bash
# Debian's jalv runs Vusk.lv2 on a private JACK server (dummy backend, 48 kHz, 512 frames): the plug-in
# must start, report its latency to JACK, turn a metronome into non-silent output and stop cleanly on
# Ctrl-C. Usage: jalv_runs_vusk.sh <path to Vusk.lv2>. LV2_PATH, when set, decides where jalv looks.
set -u

bundle=${1:?path to Vusk.lv2}
uri=https://tavisk.audio/lv2/vusk
export LV2_PATH=${LV2_PATH:-$(dirname "$bundle")}

for tool in jackd jalv jack_wait jack_lsp jack_connect jack_metro jack_rec python3; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

server=vusk_lv2_$$_${RANDOM}
export JACK_DEFAULT_SERVER=$server
export JACK_NO_START_SERVER=1
client=vusk_jalv_$$
metro=vusk_metro_$$

work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 2> /dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2> /dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

wait_for_port() { # port, seconds
    local deadline=$((SECONDS + $2))
    until jack_lsp 2> /dev/null | grep -qx "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

jackd -n "$server" --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 > /dev/null 2>&1 || fail "private JACK server $server did not start"

# jalv reads commands from stdin; a fifo held open here keeps it running until it is stopped.
mkfifo "$work/stdin"
exec 3<> "$work/stdin"
jalv -x -n "$client" "$uri" < "$work/stdin" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
wait_for_port "$client:audio_out_2" 15 || fail "jalv did not bring up the plug-in's ports"

jack_metro -n "$metro" -b 240 -f 330 -A 0.5 -D 60 > "$work/metro.log" 2>&1 &
pids+=($!)
wait_for_port "$metro:240_bpm" 10 || fail "metronome did not start"
jack_connect "$metro:240_bpm" "$client:audio_in_1" || fail "connect left input"
jack_connect "$metro:240_bpm" "$client:audio_in_2" || fail "connect right input"

timeout 15 jack_rec -f "$work/take.wav" -d 2 -b 16 "$metro:240_bpm" "$client:audio_out_1" "$client:audio_out_2" \
    > "$work/rec.log" 2>&1 || fail "jack_rec failed"

# jalv hands the plug-in's latency port to JACK after each run: 6 frames here means it is processing.
jack_lsp -l "$client:audio_out_1" > "$work/latency.log" 2>&1
grep -q "playback latency = \[ 6 6 \]" "$work/latency.log" || fail "JACK does not see a latency of 6 frames"

python3 - "$work/take.wav" << 'EOF' || fail "recorded output does not look processed"
import array, math, sys, wave
take = wave.open(sys.argv[1])
frames = array.array("h", take.readframes(take.getnframes()))
metro, left, right = frames[0::3], frames[1::3], frames[2::3]
rms = lambda x: math.sqrt(sum(v * v for v in x) / max(1, len(x))) / 32768.0
print(f"input rms {rms(metro):.4f}, output rms {rms(left):.4f} / {rms(right):.4f}")
ok = rms(metro) > 0.01 and rms(left) > 0.005 and rms(right) > 0.005 and list(left) != list(metro)
sys.exit(0 if ok else 1)
EOF

# Stop it as a user would, with Ctrl-C.
kill -INT "$jalv_pid"
for _ in $(seq 100); do
    kill -0 "$jalv_pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$jalv_pid" 2> /dev/null && fail "jalv still running 10 s after SIGINT"
wait "$jalv_pid"
status=$?
[ $status -eq 0 ] || fail "jalv exited with status $status"
grep -Eiq "segmentation|abort|assert|terminate called" "$work/jalv.log" && fail "jalv reported a crash"
jack_lsp 2> /dev/null | grep -q "^$client:" && fail "the plug-in's ports are still registered"
grep -q "Plugin: *$uri" "$work/jalv.log" || fail "jalv did not report loading $uri"

echo "PASS: jalv ran $uri on JACK server $server and stopped cleanly"
