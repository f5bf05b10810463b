#!/usr/bin/env bash
# Sets up the cross toolchain and Wine, cross-builds the libraries, the
# command line orvconv.exe and the tests for 64-bit Windows into build-win/,
# and runs the tests and an end-to-end run of orvconv.exe under Wine
# (cmake/mingw-w64.cmake, cmake/windows-tests.cmake). The window needs a
# Qt for Windows and is not built here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-windows.sh

# A fresh Wine prefix in a temporary directory, removed at the end, with one
# Wine server for the whole build and test run (test discovery runs the
# test programs during the build).
export WINEPREFIX
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/orv-wine.XXXXXX")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
echo "test-windows: making the Wine prefix $WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_BUILD_GUI=OFF -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build build-win -j "$(nproc)"
(cd build-win && ctest --output-on-failure -j "$(nproc)")
