#!/usr/bin/env bash
# Installs the Debian packages Vusk needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git clang-format
    juce-modules-source juce-tools
    libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libgtest-dev libebur128-dev
    dpf-source
    lv2-dev liblilv-dev lilv-utils sordi jalv jackd2 calf-plugins lsp-plugins-lv2
    qtractor
    xvfb xauth x11-apps x11-utils xdotool imagemagick fonts-dejavu-core
    valgrind python3 strace
    libxtst-dev
    libxcb1-dev libasound2-plugins libjack-jackd2-dev twm
    qemu-user
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
