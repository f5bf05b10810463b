#!/usr/bin/env bash
# The window orv_conv.exe under Wine as a user drives it, on the X display
# that $DISPLAY names (scripts/test-windows.sh starts a virtual one): the
# window "Lang Converter" is found, its client area measured, both
# directories of a small project typed into its boxes and "Convert"
# clicked; the project's files must then hold, byte for byte, what the
# command line orvconv.exe makes of a copy of the same project. The window
# is photographed and closed with Alt+F4. Run by ctest in the cross build
# (cmake/windows-tests.cmake):
#
#   orv_conv-wine-test.sh EMULATOR ORV_CONV_EXE ORVCONV_EXE TEST_DATA WORK_DIR SCREENSHOT
set -euo pipefail
emulator=$1 window_exe=$2 orvconv_exe=$3 data=$4 work=$5 screenshot=$6

fail() {
  echo "orv_conv under Wine: $*" >&2
  exit 1
}
[[ -n ${DISPLAY:-} ]] || fail "no X display (DISPLAY is not set)"
for tool in xdotool import; do
  command -v $tool >/dev/null || fail "$tool is missing (bash scripts/setup-windows.sh)"
done

# Three copies of a project: two form files and an old language file; the
# command line converts one, the window the others: one typed into its
# boxes, one named on its command line.
rm -rf "$work"
for copy in window window-args command-line; do
  mkdir -p "$work/$copy/src" "$work/$copy/lang"
  cp "$data/forms/Form1.dfm" "$data/forms/Form2.dfm" "$work/$copy/src/"
  cp "$data/lang/Example.lng" "$work/$copy/lang/English.lng"
done
windows_path() { "$emulator" winepath -w "$1"; }
"$emulator" "$orvconv_exe" --quiet --source "$(windows_path "$work/command-line/src")" \
  --lang "$(windows_path "$work/command-line/lang")" || fail "orvconv.exe did not convert the reference copy"

"$emulator" "$window_exe" &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lang Converter$' | head -1) ||
  fail "the window \"Lang Converter\" did not appear"

# Without a window manager the X window is the client area.
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
[[ $geometry == 314x337 ]] || fail "the client area is $geometry, not 314x337"

# Types Text into the box whose middle lies at X, Y, replacing what it holds.
type_into() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  xdotool key End shift+Home BackSpace
  xdotool type --delay 20 "$3"
}
xdotool windowfocus --sync "$window"
type_into 136 236 "$(windows_path "$work/window/src")"
type_into 136 284 "$(windows_path "$work/window/lang")"
xdotool mousemove --window "$window" 39 317 click 1

# The run is done when the files of Copy are those of the command line's run.
same() { diff -r "$work/$1" "$work/command-line" >/dev/null 2>&1; }
wait_for_run() {
  for ((i = 0; i < 300; i++)); do
    same "$1" && return
    sleep 0.1
  done
  fail "the project $1 differs from the command line's conversion: $(diff -rq "$work/$1" "$work/command-line" 2>&1)"
}
wait_for_run window
cmp -s "$work/window/src/Form1.dfm" "$data/forms/Form1.expected.dfm" || fail "Form1.dfm is not the expected form"
cmp -s "$work/window/src/Form2.dfm" "$data/forms/Form2.expected.dfm" || fail "Form2.dfm is not the expected form"
cmp -s "$work/window/lang/English.lng" "$data/lang/Example.lng" && fail "English.lng was not converted"

sleep 0.5 # the status label's last paint and the report in the memo
import -window "$window" "$screenshot" || fail "no screenshot"

# Closes the window with Alt+F4 and waits for the program to end.
close_window() {
  xdotool windowfocus --sync "$window"
  xdotool key alt+F4
  for ((i = 0; i < 300; i++)); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    kill "$program"
    fail "the window did not close on Alt+F4"
  fi
  wait "$program" || fail "orv_conv.exe ended with status $?"
}
close_window

# orv_conv.exe SOURCE_DIR LANG_DIR opens with them in its boxes: a click
# on "Convert" converts that copy.
"$emulator" "$window_exe" "$(windows_path "$work/window-args/src")" "$(windows_path "$work/window-args/lang")" &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lang Converter$' | head -1) ||
  fail "the window \"Lang Converter\" did not appear with the directories given"
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 39 317 click 1
wait_for_run window-args
close_window
echo "orv_conv under Wine: converted as the command line does, typed and given; screenshot $screenshot"
