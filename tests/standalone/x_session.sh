# Shared steps of the standalone tests, sourced: a private Xvfb (start_xvfb WxH, the harness's own), the
# program's window and its place. The caller sets $work (a scratch folder) and keeps xvfb_pid and app_pid
# for its clean-up.

# shellcheck source=../support/xvfb-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb-session.sh"

# Starts the binary and waits up to 15 s for its window "Vusk", then for the first paint; sets app_pid,
# window and the window's place (win_x, win_y, win_w, win_h).
open_window() { # binary
    "$1" >"$work/app.log" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name '^Vusk$' 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || return 1
    sleep 1.5
    window_geometry
}

# The window's place on the screen: win_x, win_y, win_w, win_h.
window_geometry() {
    local info
    info=$(xwininfo -id "$window")
    win_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    win_w=$(awk '/Width:/ {print $2}' <<<"$info")
    win_h=$(awk '/Height:/ {print $2}' <<<"$info")
}
