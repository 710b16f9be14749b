#!/usr/bin/env bash
# Renders a headless Ardour 7 session (Debian's ardour: ardour7-lua, ardour7-export) again and again
# and counts clean exports, hangs and crashes, with Vusk, another LV2 plug-in or none on the track.
# On a hang it saves the stacks of all threads (gdb) next to the logs.
#
# Not a ctest: Ardour 7.3's export itself hangs (main thread in Session::start_audio_export waiting
# on a butler stuck in butler_transport_work) and aborts in ~PortExportChannel at exit, with no
# plug-in at all, so a test built on it would fail at random.
#
# Usage: ardour_export_trials.sh <dir holding Vusk.lv2> <vusk|calf|none|URI> [runs=15] [timeout s=30]
set -uo pipefail

bundle_parent=$(cd "${1:?dir holding Vusk.lv2}" && pwd)
case "${2:?vusk, calf, none or an LV2 URI}" in
    vusk) uri="https://tavisk.audio/lv2/vusk" ;;
    calf) uri="http://calf.sourceforge.net/plugins/Compressor" ;;
    none) uri="" ;;
    *)    uri=$2 ;;
esac
runs=${3:-15}
limit=${4:-30}
here=$(cd "$(dirname "$0")" && pwd)

out=$(mktemp -d /tmp/ardour-trials.XXXXXX)
# A private config so runs in parallel don't share Ardour's rc files; no X, as on a render box.
export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config
mkdir -p "$XDG_CONFIG_HOME"
export LV2_PATH=$bundle_parent:/usr/lib/lv2
unset DISPLAY

if ! timeout 120 ardour7-lua "$here/ardour_session.lua" "$out/session" trial "$uri" >"$out/session.log" 2>&1; then
    echo "could not build the session; see $out/session.log" >&2
    exit 1
fi

ok=0 hung=0 crashed=0
for ((i = 1; i <= runs; ++i)); do
    rm -f "$out/export.wav"
    ardour7-export -o "$out/export.wav" "$out/session" trial >"$out/export$i.log" 2>&1 &
    pid=$!
    for ((t = 0; t < limit * 10; ++t)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        gdb -p "$pid" -batch -ex "thread apply all bt" >"$out/stacks$i.txt" 2>&1
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
        hung=$((hung + 1))
        echo "run $i: hung after ${limit} s, stacks in $out/stacks$i.txt"
        continue
    fi
    wait "$pid"
    rc=$?
    size=$(stat -c %s "$out/export.wav" 2>/dev/null || echo 0)
    if [ "$rc" -ne 0 ]; then
        crashed=$((crashed + 1))
        echo "run $i: exit $rc ($(tail -n 1 "$out/export$i.log" | tr '\r' '\n' | tail -n 1)), wav $size bytes"
    elif [ "$size" -lt 960044 ]; then
        crashed=$((crashed + 1))
        echo "run $i: exit 0 but the wav has only $size bytes"
    else
        ok=$((ok + 1))
    fi
done
echo "$2: runs=$runs ok=$ok hung=$hung crashed=$crashed (logs in $out)"
