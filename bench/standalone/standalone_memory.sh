#!/usr/bin/env bash
# The standalone program's memory while drums play, from outside: the program as standalone_cpu.sh runs it
# (JACK-paced ALSA device fed the benches' drum loop, private Xvfb, twm, input not muted), the editor
# 840 x 630 at a pixel scale that JUCE takes from XSETTINGS (xsettingsd). The whole process's resident
# memory (VmRSS; the same less the JACK server's port buffers, which every JACK client maps; its anonymous,
# file and shared parts) is read from /proc:
#   start       3 s after the window is sized
#   still       after a settling time with drums playing and the knob untouched
#   sweep peak  the most while the blower's dial is dragged 0 -> 100 -> 0 every 2 s for a minute (sampled
#               every 0.1 s, and the kernel's own high-water mark since the sweep began), then back to
#               where it was still (35), so that after and still are the same picture
#   after       15 s and 60 s after the dial is let go
# and finally what glibc's malloc_trim(0), called in the program through gdb, gives back: memory the
# program freed that the allocator kept (a diagnostic only; the program never calls it itself).
#
# Usage: standalone_memory.sh <Vusk standalone binary> <vusk_drum_loop_player> [pixel scale, default 1]
#        [settling seconds, default 30] [sweep seconds, default 60]
# VUSK_MEMORY_WRAP="heaptrack -o /tmp/vusk" (any command prefix) runs the program under a profiler;
# VUSK_MEMORY_END=still or VUSK_MEMORY_END=after kills it (SIGKILL) once the still figure or the one 15 s
# after the knob stops is read, so that the profile's "leaked" memory is what was live at that moment.
set -euo pipefail

app=$1
player=$2
scale=${3:-1}
settle=${4:-30}
sweep=${5:-60}
for tool in xdotool xwininfo gdb; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done

# shellcheck source=standalone-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/standalone-session.sh"
start_session "$player" $((1600 * scale))x$((1200 * scale)) "$scale"
# shellcheck disable=SC2086 # a command and its arguments
open_app ${VUSK_MEMORY_WRAP:-} "$app"
# Wrapped, the program is a child of the wrapper: the window names its process.
wrapper=$app_pid
app_pid=$(xdotool getwindowpid "$window" 2>/dev/null || echo "$app_pid")
xdotool windowmove --sync "$window" $((40 * scale)) $((40 * scale)) || true
size_editor 840 630 "$scale"
sleep 3

field() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$app_pid/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%6.1f", k / 1024 }'; }
# The bench's JACK server maps its port buffers into every client, this program too (about 100 MiB with
# jackd's default port count): counted in RSS, though no sound card would bring them.
jack_kib() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { jack = ($6 ~ /^\/dev\/shm\/jack/) } jack && $1 == "Rss:" { s += $2 }
        END { print s + 0 }' "/proc/$app_pid/smaps"
}
report() { # label
    local rss jack
    rss=$(field VmRSS)
    jack=$(jack_kib)
    printf '%-34s RSS %s MiB, %s without JACK'"'"'s buffers  (anon %s, file %s, shared %s)\n' "$1" "$(mib "$rss")" \
        "$(mib $((rss - jack)))" "$(mib "$(field RssAnon)")" "$(mib "$(field RssFile)")" "$(mib "$(field RssShmem)")"
}

read -r win_x win_y win_w win_h < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
echo "pixel scale $scale, window ${win_w}x${win_h}, drum loop ports connected to the input: $(drums_connected)"
report "start"
sleep "$settle"
report "still, drums ($settle s later)"
end_here() { # point
    [ "${VUSK_MEMORY_END:-}" = "$1" ] || return 0
    kill -KILL "$app_pid"
    wait "$wrapper" 2>/dev/null || true
    exit 0
}
end_here still

# The dial's hit circle is centred on design point (35.8, 351.7); the editor fills the window below the
# title bar, inside the border.
editor_w=$((win_w - 8 * scale))
editor_h=$((editor_w * 3 / 4))
dial_x=$((win_x + 4 * scale + editor_w * 358 / 5600))
dial_y=$((win_y + win_h - 4 * scale - editor_h + editor_h * 3517 / 4200))
# JUCE's rotary drag: 250 logical pixels up for the whole range. From the default of 35, 100 pixels down is
# past 0 and 170 up past 100.
low=$((dial_y + 100 * scale))
high=$((dial_y - 170 * scale))
steps=20
half() { # from to: one half of a sweep, about a second
    local args=() i
    for ((i = 1; i <= steps; i++)); do
        args+=(mousemove "$dial_x" $(($1 + ($2 - $1) * i / steps)) sleep 0.045)
    done
    xdotool "${args[@]}"
}

peak_file="$work/peak"
echo 0 >"$peak_file"
sample() {
    local most=0 now
    while [ -e "$work/sampling" ]; do
        now=$(field VmRSS)
        [ "$now" -gt "$most" ] && most=$now && echo "$most" >"$peak_file"
        sleep 0.1
    done
}

# The kernel's high-water mark starts again from the current RSS.
echo 5 >"/proc/$app_pid/clear_refs" 2>/dev/null || true
touch "$work/sampling"
sample &
sampler=$!
xdotool mousemove --sync "$dial_x" "$dial_y" sleep 0.2 mousedown 1
half "$dial_y" "$low"
start=$(date +%s)
cycles=0
while [ $(($(date +%s) - start)) -lt "$sweep" ]; do
    half "$low" "$high"
    half "$high" "$low"
    cycles=$((cycles + 1))
done
# Back to where it was still, so that what is held after is for the same picture.
half "$low" "$dial_y"
xdotool mouseup 1
rm -f "$work/sampling"
wait "$sampler" || true
peak=$(cat "$peak_file")
printf '%-34s RSS %s MiB, %s without JACK'"'"'s buffers  (kernel high-water mark %s)\n' \
    "sweep peak ($cycles sweeps, $(($(date +%s) - start)) s)" "$(mib "$peak")" "$(mib $((peak - $(jack_kib))))" \
    "$(mib "$(field VmHWM)")"
sleep 15
report "15 s after the knob stops"
end_here after
sleep 45
report "60 s after the knob stops"

# What the allocator holds that the program freed.
before=$(field VmRSS)
trimmed=$(gdb -p "$app_pid" -batch -ex 'call (int) malloc_trim (0)' 2>&1 | awk '/^\$1 = / { print $3 }')
after=$(field VmRSS)
echo "malloc_trim(0) through gdb: returned ${trimmed:-?}, RSS $(mib "$before") -> $(mib "$after") MiB (gives back $(mib $((before - after))) MiB)"

# A wrapper (a profiler) finishes its output once the program has ended.
if [ "$wrapper" != "$app_pid" ]; then
    kill "$app_pid"
    wait "$wrapper" || true
fi
