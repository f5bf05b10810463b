#!/usr/bin/env bash
# Sets up the cross toolchain and Wine, cross-builds the libraries, the
# command line orvconv.exe, the window orv_conv.exe and the tests for 64-bit
# Windows into build-win/, and runs the tests and end-to-end runs of both
# programs under Wine (cmake/mingw-w64.cmake, cmake/windows-tests.cmake).
# The window's tests run on a virtual X display started here; the window's
# layout test runs once more at 144 pixels per inch.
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
xvfb=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# A virtual display of its own, on the first free number.
source scripts/virtual-display.sh
start_virtual_display test-windows
echo "test-windows: virtual display $DISPLAY"

echo "test-windows: making the Wine prefix $WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1
# Wine 8 looks for fonts only in the prefix: the window's "MS Sans Serif"
# comes from fonts-wine.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_BUILD_GUI=ON -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build build-win -j "$(nproc)"
(cd build-win && ctest --output-on-failure -j "$(nproc)")

# At 144 pixels per inch the window's parts grow and the memo still shows
# every line. The setting is read when the Wine server starts.
wineserver -k
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
wineserver -w
echo "test-windows: the window's layout at 144 pixels per inch"
bash cmake/wine-emulator.sh build-win/tests/window/window_win32_tests.exe --gtest_filter='Win32WindowTest.Layout*'
