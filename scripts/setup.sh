#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on Debian 12. Safe to run again.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build ccache pkg-config git python3
  juce-modules-source
  libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxcursor-dev libxinerama-dev libxrandr-dev libxrender-dev libxcomposite-dev
  libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev libgl-dev libwebkit2gtk-4.0-dev libgtk-3-dev
  lv2-dev liblilv-dev lilv-utils serdi sordi
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth jalv jackd2 x11-apps x11-utils xdotool imagemagick
  valgrind clang libclang-rt-14-dev
  sox sndfile-programs groff-base man-db libebur128-dev
  ardour
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
