#!/usr/bin/env bash
# Builds the whole project for 64-bit ARM on a Debian 12 x86-64 machine (Debian's cross compiler and the
# arm64 -dev packages installed beside the native ones) and runs the engine, processor and pixel tests
# (frame blit, render cache, masks) under qemu-user. Installs what it needs, as root or through sudo.
# Usage: tools/arm64/build-and-test.sh [build dir, default build-arm64]   (VUSK_JOBS: parallel jobs)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build-arm64}"
jobs="${VUSK_JOBS:-$(nproc)}"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
"$here/scripts/install-deps.sh" test
arm64=(libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcb1-dev libxtst-dev
       libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev libgtest-dev libebur128-dev lv2-dev liblilv-dev
       libjack-jackd2-dev)
missing=()
for p in "${arm64[@]/%/:arm64}" qemu-user; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
    $SUDO apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/tools/arm64/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVUSK_TESTS=ON -DVUSK_BENCH=ON -DVUSK_WERROR=ON
cmake --build "$build" -j "$jobs"
file "$build/shells/Vusk_artefacts/Release/Standalone/Vusk"

# The arm64 programs find their loader and libraries where multiarch put them (/lib, /usr/lib/aarch64-linux-gnu).
export DISPLAY=":9999" # as in scripts/test.sh: no X server for tests that need none
status=0
run() { # name program args...
    local name=$1 start
    shift
    start=$(date +%s)
    if qemu-aarch64 -L / "$@" >"$build/$name.log" 2>&1; then
        echo "$name: $(grep -E '^\[  PASSED  \]' "$build/$name.log") in $(($(date +%s) - start)) s under qemu-aarch64"
    else
        echo "$name: FAILED in $(($(date +%s) - start)) s under qemu-aarch64 (see $build/$name.log)"
        grep -E '^\[  FAILED  \]' "$build/$name.log" || tail -n 20 "$build/$name.log"
        status=1
    fi
}
run engine "$build/tests/vusk_engine_tests"
run processor "$build/tests/processor/vusk_processor_tests"
run pixels "$build/tests/editor/vusk_editor_tests" --gtest_filter='FrameBlit*:RenderCache*:Masks*'
exit "$status"
