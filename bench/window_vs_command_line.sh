#!/usr/bin/env bash
# Times a press of "Convert" in the window (Qt, offscreen) beside the command
# line's run on the same large project, and prints the ratio: the window is
# to keep within 1.2 times the command line. The command line is timed as a
# whole program; the window from the press to the end of the run (the
# program prints it), and as a whole program too, with the toolkit's start.
#
# usage: bench/window_vs_command_line.sh [BUILD_DIR] [make_project.py options...]
#   BUILD_DIR  a build with orvconv and bench_window_run (default: build)
#   RUNS       repetitions, the median of each is reported (default 7)
#
# The project (bench/make_project.py) is made once; each repetition runs
# both, one after the other, on fresh copies of it, since a run rewrites the
# files. Medians, not bests: on a machine whose cores are shared, the best
# of a few runs is mostly luck.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
runs=${RUNS:-7}
orvconv="$build/src/cli/orvconv"
window="$build/bench/bench_window_run"
for program in "$orvconv" "$window"; do
  [[ -x $program ]] || { echo "no $program: build it first (cmake --build $build --target orvconv bench_window_run)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$root/bench/make_project.py" "$tmp/project" "$@" >/dev/null
forms=$(find "$tmp/project/forms" -name '*.dfm' | wc -l)

# Wall clock seconds of a command, its output in $tmp/out.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; return 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

fresh_copy() {
  rm -rf "$tmp/copy"
  cp -r "$tmp/project" "$tmp/copy"
  sync
}

for ((i = 0; i < runs; i++)); do
  fresh_copy
  seconds "$orvconv" --quiet --source "$tmp/copy/forms" --lang "$tmp/copy/lang" >>"$tmp/cli"
  fresh_copy
  seconds "$window" "$tmp/copy/forms" "$tmp/copy/lang" >>"$tmp/window"
  tail -1 "$tmp/out" | cut -d' ' -f1 >>"$tmp/press"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
cli=$(median "$tmp/cli")
win=$(median "$tmp/window")
press=$(median "$tmp/press")
echo "project: $forms form files; median of $runs"
printf '%-44s %8s s\n' "orvconv (command line), whole program" "$cli" \
  "window: the press, to the end of the run" "$press" "window: whole program (Qt offscreen)" "$win"
awk -v p="$press" -v w="$win" -v c="$cli" \
  'BEGIN { printf "window press / command line: %.2fx (whole programs: %.2fx)\n", p / c, w / c }'
