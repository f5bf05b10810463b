#!/usr/bin/env bash
# Installs what cross-building for Windows and testing under Wine need: the
# mingw-w64 cross compiler, Wine (64-bit), CMake, Ninja and GoogleTest's
# sources (built with the cross compiler). Safe to run again: it installs
# only what is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64
  wine64 wine
  cmake ninja-build
  googletest
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-windows: every package is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup-windows: installing ${missing[*]}"
$sudo apt-get update -qq
# Without recommends: Wine's 32-bit half (wine32) would need the i386
# architecture, and 64-bit console programs do not need it.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
