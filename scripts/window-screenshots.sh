#!/usr/bin/env bash
# Photographs the report of a run in each window, for the README: a small
# project (two form files and an old language file, from tests/data) is
# opened in the window by its directories, "Convert" is clicked, and the
# window is taken with its report. On a virtual display without a window
# manager (so without a title bar), as the other pictures in docs/.
#
#   window-screenshots.sh qt ORV_CONV OUT.png          # the Qt window
#   window-screenshots.sh wine ORV_CONV_EXE OUT.png    # the Windows window under Wine
#
# The Qt window's project lies in /tmp/project, the Windows window's in
# C:\project of the Wine prefix ($WINEPREFIX, made by the caller as
# scripts/test-windows.sh makes it). Needs Xvfb, xdotool and ImageMagick
# (bash scripts/setup-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=$1 program=$2 out=$3

fail() {
  echo "window-screenshots: $*" >&2
  exit 1
}
xvfb=""
if [[ -z ${DISPLAY:-} ]]; then
  source scripts/virtual-display.sh
  start_virtual_display window-screenshots
fi
cleanup() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi; }
trap cleanup EXIT

case $kind in
  qt)
    project=/tmp/project
    run=("$program" "$project/src" "$project/lang")
    ;;
  wine)
    project=$WINEPREFIX/drive_c/project
    run=(wine "$program" 'C:\project\src' 'C:\project\lang')
    ;;
  *) fail "qt or wine, not $kind" ;;
esac
rm -rf "$project"
mkdir -p "$project/src" "$project/lang"
cp tests/data/forms/Form1.dfm tests/data/forms/Form2.dfm "$project/src/"
cp tests/data/lang/Example.lng "$project/lang/English.lng"

"${run[@]}" >/dev/null 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lang Converter$' | head -1) ||
  fail "the window \"Lang Converter\" did not appear"
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 39 317 click 1
for ((i = 0; i < 300; i++)); do
  cmp -s "$project/lang/English.lng" tests/data/lang/Example.lng || break
  sleep 0.1
done
sleep 1 # the last paint of the labels and the memo
import -window "$window" "$out" || fail "no screenshot"
xdotool windowfocus --sync "$window"
xdotool key alt+F4
wait "$pid" || true
echo "window-screenshots: $out"
