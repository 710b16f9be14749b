#!/usr/bin/env bash
# Installs the Debian packages Vusk needs, as root or through sudo. Safe to run again.
#   install-deps.sh run    what building and starting the program need (scripts/run.sh)
#   install-deps.sh test   that and what the tests, benches and checks need (scripts/test.sh; the default)
set -euo pipefail

run_packages=(
    build-essential cmake pkg-config
    juce-modules-source juce-tools dpf-source
    libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcb1-dev
    libfreetype-dev libfontconfig1-dev fonts-dejavu-core
)

test_packages=(
    git clang-format libcurl4-openssl-dev
    libgtest-dev libebur128-dev
    lv2-dev liblilv-dev lilv-utils sordi jalv jackd2 calf-plugins lsp-plugins-lv2
    qtractor
    xvfb xauth x11-apps x11-utils xdotool imagemagick
    valgrind python3 strace
    libxtst-dev
    libasound2-plugins libjack-jackd2-dev twm xsettingsd gdb
    g++-aarch64-linux-gnu qemu-user
)

case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 [run|test]" >&2
        exit 2
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Installing them needs root: run this as root, or install sudo and give your user its rights." >&2
            exit 1
        fi
        SUDO="sudo"
    fi
    $SUDO apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
