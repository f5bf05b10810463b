#!/usr/bin/env bash
# Times the reference program's round trip (`formconv roundtrip DIR`: every
# form file of DIR to text and back, in one process) against ours over the
# same files (bench_formstream's BM_RoundTrip), side by side.
#
# usage: bench/compare_oracle.sh [BUILD_DIR] [FORMS_DIR]
#   BUILD_DIR  a build with benchmarks (default: build)
#   FORMS_DIR  the form files (default: tests/data/forms)
#   ORV_ORACLE_DIR  where formconv.pas and its build.sh are (default: ../shared/tools/oracle, beside the project's folder)
# formconv is built with Free Pascal into a temporary directory, removed
# afterwards. `formconv roundtrip` rewrites the files it reads, so both run
# over a copy of the form files, never over FORMS_DIR itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dir=$(cd "${2:-$root/tests/data/forms}" && pwd)
oracle=${ORV_ORACLE_DIR:-$root/../shared/tools/oracle}
runs=5

bench="$build/bench/bench_formstream"
[[ -x $bench ]] || { echo "no $bench: build with benchmarks first (scripts/build.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash "$oracle/build.sh" "$tmp" >/dev/null
mkdir "$tmp/forms"
cp "$dir"/*.dfm "$tmp/forms/"
echo "$(ls "$tmp/forms" | wc -l) form files copied from $dir"
dir="$tmp/forms"

files=$(find "$dir" -maxdepth 1 -name '*.dfm' | wc -l)
bytes=$(find "$dir" -maxdepth 1 -name '*.dfm' -printf '%s\n' | awk '{ s += $1 } END { print s }')
echo "$files form files, $bytes bytes"

# The reference: best of $runs, wall clock and CPU (user + system) seconds.
best_wall="" best_cpu=""
for ((i = 0; i < runs; i++)); do
  TIMEFORMAT='%R %U %S'
  read -r wall user sys < <({ time "$tmp/formconv" roundtrip "$dir" >/dev/null; } 2>&1)
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
  best_wall=$(awk -v a="$wall" -v b="${best_wall:-1e9}" 'BEGIN { print (a < b ? a : b) }')
  best_cpu=$(awk -v a="$cpu" -v b="${best_cpu:-1e9}" 'BEGIN { print (a < b ? a : b) }')
done

# Ours: the fastest of $runs repetitions, milliseconds per round trip of every file.
read -r our_wall our_cpu < <(ORV_FORMS_DIR="$dir" "$bench" --benchmark_filter='^BM_RoundTrip$' \
  --benchmark_repetitions=$runs --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 == "\"BM_RoundTrip\"" { if (w == "" || $3 < w) w = $3; if (c == "" || $4 < c) c = $4 } END { print w, c }')

awk -v bytes="$bytes" -v ow="$best_wall" -v oc="$best_cpu" -v w="$our_wall" -v c="$our_cpu" 'BEGIN {
  printf "formconv roundtrip: %8.1f ms wall %8.1f ms CPU  %7.1f MB/s (wall)\n", ow * 1000, oc * 1000, bytes / ow / 1e6
  printf "ours (BM_RoundTrip): %7.1f ms wall %8.1f ms CPU  %7.1f MB/s (wall)\n", w, c, bytes / (w / 1000) / 1e6
  printf "ours is %.1fx faster by wall clock, %.1fx by CPU time\n", ow * 1000 / w, oc * 1000 / c
}'
