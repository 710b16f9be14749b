#!/usr/bin/env bash
# Runs the standalone program under its own Xvfb and checks what a person sees: the opening size on
# a large and a small screen, letterboxing after a resize, and the About panel from the logo.
# Usage: standalone_window_test.sh <Vusk binary> <output dir for screenshots> <1 if the art is built in>
set -u

binary=$1
outdir=$2
has_art=${3:-0}
mkdir -p "$outdir"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
failures=0

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check_eq() { # what expected actual
    if [ "$2" == "$3" ]; then echo "ok: $1 = $3"; else fail "$1: expected $2, got $3"; fi
}

# JUCE's own window decoration around the editor: a 4-pixel border, a 26-pixel title bar, and the
# 30-pixel "input muted" notice that a fresh settings file brings.
border=4
top=$((4 + 26 + 30))

# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"

start_app() {
    rm -rf "$work/home"
    mkdir -p "$work/home"
    HOME="$work/home" open_window "$binary" || { fail "no window on $DISPLAY"; return 1; }
}

stop_app() {
    kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=""
}

shoot() { # file: the window as the user sees it
    import -window "$window" "$1"
}

pixel() { # file x y, in editor coordinates
    convert "$1" -format "%[hex:u.p{$(($2 + border)),$(($3 + top))}]" info:
}

click_editor() { # x y, in editor coordinates
    window_geometry
    xdotool mousemove --sync $((win_x + border + $1)) $((win_y + top + $2)) click 1
    sleep 0.8
}

opening_size() { # screen, expected editor width, height, screenshot name
    start_xvfb "$1" || { fail "Xvfb did not start"; return 1; }
    start_app || return
    window_geometry
    check_eq "editor size on a $1 screen" "$2x$3" "$((win_w - 2 * border))x$((win_h - top - border))"
    shoot "$outdir/$4"
    if [ "$has_art" == 1 ]; then
        check_eq "panel art fills the editor ($1)" "1" "$([ "$(pixel "$outdir/$4" 5 $(($3 - 5)))" != 1F1D1B ] && echo 1 || echo 0)"
    else
        check_eq "background under the title strip ($1)" "1F1D1B" "$(pixel "$outdir/$4" 5 $(($3 - 5)))"
    fi
    stop_app
}

# 1920 x 1080: 0.7 x 1080 / 420 = 1.8, capped at 1.5.
opening_size 1920x1080 840 630 standalone-1920x1080.png
# 1024 x 600: 0.7 x 600 / 420 = 1.0.
opening_size 1024x600 560 420 standalone-1024x600.png

# Resized to 1000 x 600 the design area is 800 x 600 in the middle: 100-pixel margins each side.
start_xvfb 1920x1080 || fail "Xvfb did not start"
if start_app; then
    xdotool windowsize --sync "$window" $((1000 + 2 * border)) $((600 + top + border))
    sleep 1.5
    window_geometry
    check_eq "editor size after resizing" "1000x600" "$((win_w - 2 * border))x$((win_h - top - border))"
    shot="$outdir/standalone-letterbox-1000x600.png"
    shoot "$shot"
    check_eq "left margin" "1F1D1B" "$(pixel "$shot" 50 300)"
    check_eq "right margin" "1F1D1B" "$(pixel "$shot" 950 300)"
    check_eq "left margin's inner edge" "1F1D1B" "$(pixel "$shot" 99 590)"
    if [ "$has_art" != 1 ]; then
        # The title strip's rule runs from 117 to 883 at y 43 (12 and 30 design pixels at scale 10/7).
        check_eq "rule inside the design area" "4A453F" "$(pixel "$shot" 200 43)"
        check_eq "no rule in the margin" "1F1D1B" "$(pixel "$shot" 110 43)"
    else
        check_eq "panel art starts at the design area" "1" "$([ "$(pixel "$shot" 101 300)" != 1F1D1B ] && echo 1 || echo 0)"
    fi

    if [ "$has_art" == 1 ]; then
        # The logo sits at [510, 370, 44, 44] design pixels: centre (860, 560) here.
        click_editor 860 560
        shot="$outdir/standalone-about.png"
        shoot "$shot"
        check_eq "About panel's accent strip" "8A4A2A" "$(pixel "$shot" 5 1)"
        check_eq "About panel covers the margin" "1F1D1B" "$(pixel "$shot" 50 300)"
        check_eq "About panel covers the design area" "1F1D1B" "$(pixel "$shot" 150 500)"
        # Close: (350, 355, 300, 28) in a 1000 x 600 editor.
        click_editor 500 369
        shot="$work/closed.png"
        shoot "$shot"
        check_eq "Close hides the panel" "1" "$([ "$(pixel "$shot" 150 500)" != 1F1D1B ] && echo 1 || echo 0)"
    else
        fail "no art bundle in this build, so no logo and no About panel"
    fi
    stop_app
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
