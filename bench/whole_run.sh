#!/usr/bin/env bash
# Times a whole conversion run on a large project beside the floor, `cp -r`
# of the same tree followed by `sync`, and the reference program's form
# round trip of the same form files; prints each with its peak memory and
# its ratio to the floor.
#
# usage: bench/whole_run.sh [BUILD_DIR] [make_project.py options...]
#   BUILD_DIR       a build with orvconv (default: build)
#   options         the project's shape (default: --forms 200 --large 4 --binary 26,
#                   about 80 MB, mostly binary property data)
#   ORV_ORACLE_DIR  where the reference program's build.sh is (default: ../shared/tools/oracle, beside the project's folder);
#                   when it cannot be built the comparison with it is left out
#   RUNS            repetitions, the best of which is reported (default 3)
#
# The project (bench/make_project.py) is made once in a temporary directory.
# Each repetition copies it with `cp -r` and flushes the copy with `sync`
# (timed together: the floor, since a run flushes every file it writes) and runs
# `orvconv --source COPY/forms --lang COPY/lang` on the copy, since a run
# rewrites the files; the reference program's `formconv roundtrip DIR`
# rewrites the files it reads too, so it also runs on a fresh copy of the
# forms. Wall clock seconds and peak resident memory come from GNU time
# (/usr/bin/time) when it is installed, else from the shell's clock alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
oracle=${ORV_ORACLE_DIR:-$root/../shared/tools/oracle}
runs=${RUNS:-3}
orvconv="$build/src/cli/orvconv"
[[ -x $orvconv ]] || { echo "no $orvconv: build it first (scripts/build.sh)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(($# > 0)) || set -- --forms 200 --large 4 --binary 26
python3 "$root/bench/make_project.py" "$tmp/project" "$@"
forms=$(find "$tmp/project/forms" -name '*.dfm' | wc -l)
bytes=$(du -sb "$tmp/project" | cut -f1)
sync

# timed LABEL COMMAND...: runs the command, appending "WALL PEAK_KB" of it to
# $tmp/times.LABEL; the command's output goes to $tmp/out.
timed() {
  local label=$1
  shift
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f '%e %M' -o "$tmp/one" "$@" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; return 1; }
  else
    local start end
    start=$(date +%s.%N)
    "$@" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; return 1; }
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f 0\n", e - s }' >"$tmp/one"
  fi
  cat "$tmp/one" >>"$tmp/times.$label"
}
best() { sort -n "$tmp/times.$1" | head -1; }

for ((i = 0; i < runs; i++)); do
  rm -rf "$tmp/copy"
  sync
  timed copy sh -c 'cp -r "$1" "$2" && sync' copy "$tmp/project" "$tmp/copy"
  sync
  timed run "$orvconv" --source "$tmp/copy/forms" --lang "$tmp/copy/lang"
done
tail -1 "$tmp/out"
# The check alone (--dry-run): reading and decoding everything, writing nothing.
for ((i = 0; i < runs; i++)); do timed check "$orvconv" --source "$tmp/project/forms" --lang "$tmp/project/lang" --dry-run; done

have_oracle=0
if bash "$oracle/build.sh" "$tmp/oracle" >/dev/null 2>&1 && [[ -x $tmp/oracle/formconv ]]; then
  have_oracle=1
  for ((i = 0; i < runs; i++)); do
    rm -rf "$tmp/oracle-forms"
    cp -r "$tmp/project/forms" "$tmp/oracle-forms"
    timed oracle "$tmp/oracle/formconv" roundtrip "$tmp/oracle-forms"
  done
fi

# row LABEL WALL KB: one line of the table, with the ratio to the floor.
row() {
  awk -v l="$1" -v w="$2" -v k="$3" -v f="$copy_wall" \
    'BEGIN { printf "%-36s %7s s %9.1f MB peak %7.1fx the floor\n", l, w, k / 1024, (f > 0 ? w / f : 0) }'
}
read -r copy_wall copy_kb < <(best copy)
read -r run_wall run_kb < <(best run)
read -r check_wall check_kb < <(best check)
echo "project: $forms form files, $((bytes / 1000)) kB in all; best of $runs"
row "floor: cp -r of the project, sync" "$copy_wall" "$copy_kb"
row "orvconv run (flushed to disk)" "$run_wall" "$run_kb"
row "orvconv --dry-run (check alone)" "$check_wall" "$check_kb"
if ((have_oracle)); then
  read -r oracle_wall oracle_kb < <(best oracle)
  row "formconv roundtrip of the forms" "$oracle_wall" "$oracle_kb"
  awk -v r="$run_wall" -v o="$oracle_wall" 'BEGIN { printf "formconv roundtrip / run: %.1fx\n", (r > 0 ? o / r : 0) }'
else
  echo "formconv could not be built: no comparison with the reference program"
fi
