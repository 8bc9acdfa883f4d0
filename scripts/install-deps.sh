#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Runs unattended (no standard input); needs root or sudo. Recommended packages come too:
# Wine's X11 driver relies on several of them (XRender, XRandR, ...).
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64 wine wine64
  libsdl2-dev libstb-dev libx11-dev
  xvfb xdotool x11-utils imagemagick python3 strace gdb time
  zlib1g-dev libz-mingw-w64-dev
  python3-setuptools python3-pip python3-wheel python3-venv
  dpkg-dev debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" </dev/null
