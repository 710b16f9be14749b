#!/usr/bin/env bash
# The whole engine test suite and the editor's pixel tests on qemu's emulated x86-64 models, where the
# builds and kernels this machine's CPU never picks are run: Haswell (AVX2, no AVX-512), Nehalem
# (SSE4.1, no AVX) and core2duo (neither); then the engine's output on drums compared across its builds.
# ctest runs the pixel tests and a shorter comparison on these models too; the engine suite takes some
# minutes a model under emulation, so it runs here only.
#   tests/older-cpus.sh [BUILD_DIR]   (default build/; needs qemu-x86_64, Debian's qemu-user)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
under_qemu="$here/support/under-qemu.sh"
if ! command -v qemu-x86_64 >/dev/null 2>&1; then
    echo "qemu-x86_64 is not installed (Debian's qemu-user)" >&2
    exit 1
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# JUCE falls back to display :0 when DISPLAY is unset; the pixel tests paint offscreen and need none.
export DISPLAY=":9999"

run() {
    local model=$1 start=$SECONDS status=0
    "$under_qemu" "$model" "$build/tests/vusk_engine_tests" --gtest_brief=1 >"$logs/$model" 2>&1 || status=1
    "$under_qemu" "$model" "$build/tests/editor/vusk_editor_tests" --gtest_brief=1 \
        --gtest_filter='FrameBlit.*:RenderCache.*:Masks.*' >>"$logs/$model" 2>&1 || status=1
    echo "$status $((SECONDS - start))" >"$logs/$model.status"
}

start=$SECONDS
for model in Haswell Nehalem core2duo; do
    run "$model" &
done
wait

failed=0
for model in Haswell Nehalem core2duo; do
    read -r status seconds <"$logs/$model.status"
    counts=$(grep -E '^\[==========\] [0-9]+ tests? from' "$logs/$model" | awk '{ n += $2 } END { print n }')
    if [ "$status" -eq 0 ]; then
        echo "$model: $counts tests passed (engine suite and pixel tests), ${seconds} s"
    else
        echo "$model: FAILED"
        grep -E '^\[  FAILED  \]|Failure|error' "$logs/$model" || true
        failed=1
    fi
done
"$here/engine/clones-agree.sh" "$build/tests/vusk_engine_digest" 4 || failed=1
echo "$((SECONDS - start)) s in all"
exit $failed
