#!/usr/bin/env bash
# A private X server for tests, benches and picture tools, started one way for all of them:
#  - Xvfb picks a free display number itself (-displayfd), so runs in parallel never share a display;
#  - no reset when the last client leaves (-noreset): the next client would find the server restarting,
#    and the atoms below would be gone;
#  - the atoms a window manager would define are interned first: JUCE uses WM_PROTOCOLS and a few more
#    without checking, and a bare server has none of them. They are interned by setting and removing a
#    root property, so the root window is left as it was;
#  - exit status 77 (ctest's SKIP_RETURN_CODE) and "optional tool missing: <tool>" when Xvfb or xprop is not
#    installed: the one kind of skip the test command lets pass (scripts/check-skips.py).
#
# Run:    xvfb-session.sh [-screen WxHxD] command args...   (the command's exit status; screen 1280x1024x24)
# Source: start_xvfb WxH[xD]  sets DISPLAY and xvfb_pid (a running server of this shell is stopped first);
#         stop_xvfb           ends it. Call stop_xvfb from the caller's clean-up.

xvfb_pid=""

start_xvfb() {
    stop_xvfb
    local tool
    for tool in Xvfb xprop; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "optional tool missing: $tool" >&2
            exit 77
        fi
    done
    local screen=$1
    [[ $screen == *x*x* ]] || screen="${screen}x24"
    local number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$number" ]; then
        rm -f "$number"
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$number")"
    rm -f "$number"

    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN \
                _NET_WM_STATE_SKIP_TASKBAR; do
        xprop -root -f "$atom" 8s -set "$atom" x && xprop -root -remove "$atom" || return 1
    done
}

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    xvfb_pid=""
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    screen=1280x1024x24
    if [ "${1:-}" = "-screen" ]; then
        screen=$2
        shift 2
    fi
    trap stop_xvfb EXIT
    start_xvfb "$screen" || exit 1
    "$@"
fi
