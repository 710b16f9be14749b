#!/usr/bin/env bash
# Debian's jalv runs Vusk.lv2 on a private JACK server (dummy backend, 48 kHz, 512 frames): the plug-in
# must start, report its latency to JACK, turn a metronome into non-silent output and stop cleanly on
# Ctrl-C. Usage: jalv_runs_vusk.sh <path to Vusk.lv2>. LV2_PATH, when set, decides where jalv looks.
# Every wait is bounded and says what it waited for: a JACK client whose server is stuck blocks in
# jack_client_open, and a process that ignores SIGTERM would hold the clean-up's wait. The bounds add up
# to less than ctest's time-out, so a stuck step fails here with its own message.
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
# Stops a process with SIGTERM, then SIGKILL after 3 s; says so when it had to.
stop() { # pid, name
    kill "$1" 2> /dev/null || return 0
    for _ in $(seq 30); do
        kill -0 "$1" 2> /dev/null || { wait "$1" 2> /dev/null; return 0; }
        sleep 0.1
    done
    echo "note: $2 ignored SIGTERM for 3 s; killed"
    kill -KILL "$1" 2> /dev/null
    wait "$1" 2> /dev/null
}
names=()
cleanup() {
    exec 3>&- 2> /dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop "${pids[$i]}" "${names[$i]}"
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

# A JACK client tool, killed after the given seconds.
jack_tool() { # seconds, command...
    local seconds=$1
    shift
    timeout -k 1 "$seconds" "$@"
}

wait_for_port() { # port, seconds
    local deadline=$((SECONDS + $2))
    until jack_tool 2 jack_lsp 2> /dev/null | grep -qx "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

jackd -n "$server" --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
names+=(jackd)
jack_tool 8 jack_wait -w -t 6 > /dev/null 2>&1 || fail "private JACK server $server did not start within 6 s"

# jalv reads commands from stdin; a fifo held open here keeps it running until it is stopped.
mkfifo "$work/stdin"
exec 3<> "$work/stdin"
jalv -x -n "$client" "$uri" < "$work/stdin" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
names+=(jalv)
wait_for_port "$client:audio_out_2" 10 || fail "jalv did not bring up the plug-in's ports within 10 s"

jack_metro -n "$metro" -b 240 -f 330 -A 0.5 -D 60 > "$work/metro.log" 2>&1 &
pids+=($!)
names+=(jack_metro)
wait_for_port "$metro:240_bpm" 5 || fail "metronome did not start within 5 s"
jack_tool 3 jack_connect "$metro:240_bpm" "$client:audio_in_1" || fail "connect left input (3 s)"
jack_tool 3 jack_connect "$metro:240_bpm" "$client:audio_in_2" || fail "connect right input (3 s)"

jack_tool 8 jack_rec -f "$work/take.wav" -d 2 -b 16 "$metro:240_bpm" "$client:audio_out_1" "$client:audio_out_2" \
    > "$work/rec.log" 2>&1 || fail "jack_rec did not record 2 s within 8 s"

# jalv hands the plug-in's latency port to JACK after each run: 6 frames here means it is processing.
jack_tool 3 jack_lsp -l "$client:audio_out_1" > "$work/latency.log" 2>&1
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
for _ in $(seq 50); do
    kill -0 "$jalv_pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$jalv_pid" 2> /dev/null && fail "jalv still running 5 s after SIGINT"
wait "$jalv_pid"
status=$?
[ $status -eq 0 ] || fail "jalv exited with status $status"
grep -Eiq "segmentation|abort|assert|terminate called" "$work/jalv.log" && fail "jalv reported a crash"
jack_tool 3 jack_lsp 2> /dev/null | grep -q "^$client:" && fail "the plug-in's ports are still registered"
grep -q "Plugin: *$uri" "$work/jalv.log" || fail "jalv did not report loading $uri"

echo "PASS: jalv ran $uri on JACK server $server and stopped cleanly"
