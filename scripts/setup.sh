#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run
# again: it installs only what is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  qt6-base-dev libgl-dev
  xvfb xauth
  clang libclang-rt-14-dev
)

exec bash "$(dirname "$0")/install-missing.sh" setup "${packages[@]}"
