#!/usr/bin/env bash
# Installs what cross-building for Windows and testing under Wine need: the
# mingw-w64 cross compiler, Wine (64-bit), CMake, Ninja and GoogleTest's
# sources (built with the cross compiler); for the window's tests a virtual
# display (Xvfb), xdotool to type into it, Wine's own fonts (the window's
# "MS Sans Serif") and ImageMagick for the screenshot. Safe to run again: it
# installs only what is missing. Needs root (or sudo).
set -euo pipefail

# Without recommends (as install-missing.sh installs): Wine's 32-bit half
# (wine32) would need the i386 architecture, and 64-bit console programs do
# not need it.
packages=(
  g++-mingw-w64-x86-64
  wine64 wine
  cmake ninja-build
  googletest
  xvfb xdotool fonts-wine imagemagick
)

exec bash "$(dirname "$0")/install-missing.sh" setup-windows "${packages[@]}"
