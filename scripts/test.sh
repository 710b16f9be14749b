#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds every target and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VUSK_BUILD_DIR:-$here/build}"
jobs="${VUSK_JOBS:-$(nproc)}"

"$here/scripts/install-deps.sh" test
"$here/scripts/check-format.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVUSK_TESTS=ON -DVUSK_BENCH=ON -DVUSK_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$build" -j "$jobs"
# Every source of ours compiled for 64-bit ARM, syntax only, beside the tests at the lowest priority: it takes
# what CPU they leave idle (many wait on X servers and hosts) and hardly slows them.
nice -n 19 python3 "$here/scripts/check-arm64-syntax.py" "$build" "$jobs" >"$build/arm64-check.log" 2>&1 &
arm64_check=$!
cd "$build"
# JUCE falls back to display :0 when DISPLAY is unset, which may be a test's own Xvfb that goes away
# mid-run. Tests that need X start their own server and set DISPLAY; all others must not find one.
export DISPLAY=":9999"
status=0
ctest --output-on-failure -j "$jobs" --timeout 600 --output-junit "$build/Testing/ctest.xml" || status=$?
# A test that skipped fails the run unless an optional tool is missing; every skip is listed either way.
python3 "$here/scripts/check-skips.py" "$build/Testing/ctest.xml" || status=1
wait "$arm64_check" || status=1
cat "$build/arm64-check.log"
exit "$status"
