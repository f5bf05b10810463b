#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a bounded time.
#
# usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 30)
#   TARGET   form_binary, form_cut, form_text, lang_old, lang_file (default: every target built)
#
# Each target starts from its seeds (fuzz/corpus/<name>) and regressions
# (fuzz/regressions/<name>); what it finds new goes to build-fuzz/corpus/<name>,
# and an input that crashes, leaks or hangs to build-fuzz/findings/<name>/.
# The script fails when any target finds something. A finding is kept by
# minimising it (fuzz_<name> -minimize_crash=1 -runs=10000 FILE) into
# fuzz/regressions/<name>/, named after the fault, once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BUILD_FUZZ=ON \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF -DORV_BUILD_GUI=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for program in "$dir"/fuzz/fuzz_*; do targets+=("$(basename "$program" | sed 's/^fuzz_//')"); done
fi

status=0
summary=()
for name in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$name" "$dir/findings/$name"
  log="$dir/findings/$name.log"
  echo "== $name: $seconds s"
  if ! "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="fuzz/dict/$name.dict" -artifact_prefix="$dir/findings/$name/" \
    "$dir/corpus/$name" "fuzz/corpus/$name" "fuzz/regressions/$name" >"$log" 2>&1; then
    echo "$name FOUND SOMETHING: see $log and $dir/findings/$name/"
    tail -40 "$log"
    status=1
  fi
  runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log" | tail -1)
  rate=$(awk '/stat::average_exec_per_sec/ { print $2 }' "$log" | tail -1)
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | sed 's/corp: //')
  summary+=("$(printf '%-12s %6s s %10s runs %7s exec/s  corpus %s' "$name" "$seconds" "${runs:-?}" "${rate:-?}" "${corpus:-?}")")
done
printf '%s\n' "${summary[@]}"
exit $status
