#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds Release and starts the standalone program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VUSK_BUILD_DIR:-$here/build}"

"$here/scripts/install-deps.sh" run
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVUSK_TESTS=OFF -DVUSK_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target Vusk_Standalone
exec "$build/shells/Vusk_artefacts/Release/Standalone/Vusk"
