#!/usr/bin/env bash
# Times a whole conversion run beside the floor, `cp -r` of the same tree
# followed by `sync`, on projects of two shapes, and the reference program's
# form round trip of the same form files; prints each with its peak memory,
# the share of the processors it kept busy and its ratio to the floor.
#
# usage: bench/whole_run.sh [BUILD_DIR] [make_project.py options...]
#   BUILD_DIR       a build with orvconv (default: build)
#   options         one project of that shape instead of the two below
#   SCALE           how many times the two projects' forms (default 1; 10 for ten times the project)
#   RUNS            repetitions, of which the best and the median are reported (default 5)
#   ORACLE          0 leaves the reference program out (default 1)
#   ORV_ORACLE_DIR  where the reference program's build.sh is (default: ../shared/tools/oracle, beside the project's folder);
#                   when it cannot be built the comparison with it is left out
#
# The two shapes (bench/make_project.py), about 80 MB each:
#   pictures  200 forms, mostly binary property data (pictures); 26 890 bindings
#   bindings  24 forms in each of 8 folders, three of them with 6 000 to 7 000
#             LangProps items and three with a picture; about 160 000 bindings
#             collected, ten old language files of 4 000 identifiers
#
# Each project is made once in a temporary directory. Each repetition copies
# it with `cp -r` and flushes the copy with `sync` (timed together: the floor,
# since a run flushes every file it writes) and runs `orvconv --recursive
# --source COPY/forms --lang COPY/lang` on the copy, since a run rewrites the
# files; the check alone (`--dry-run`) runs on the project itself. The
# reference program's `formconv roundtrip DIR` rewrites the files it reads
# too, so it also runs on a fresh copy of the forms. Wall clock seconds, peak
# resident memory and processor use come from GNU time (/usr/bin/time) when
# it is installed, else the wall clock from the shell alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
oracle=${ORV_ORACLE_DIR:-$root/../shared/tools/oracle}
runs=${RUNS:-5}
scale=${SCALE:-1}
orvconv="$build/src/cli/orvconv"
[[ -x $orvconv ]] || { echo "no $orvconv: build it first (scripts/build.sh)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# timed LABEL COMMAND...: runs the command, appending "WALL PEAK_KB CPU%" of
# it to $tmp/times.LABEL; the command's output goes to $tmp/out.
timed() {
  local label=$1
  shift
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f '%e %M %P' -o "$tmp/one" "$@" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; return 1; }
  else
    local start end
    start=$(date +%s.%N)
    "$@" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; return 1; }
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f 0 0%%\n", e - s }' >"$tmp/one"
  fi
  cat "$tmp/one" >>"$tmp/times.$label"
}

# summary LABEL: "BEST MEDIAN PEAK_KB CPU%" of the label's repetitions, the
# peak and the processor use those of the median run.
summary() {
  sort -n "$tmp/times.$1" | awk '{ w[NR] = $1; k[NR] = $2; c[NR] = $3 }
    END { m = int((NR + 1) / 2); printf "%s %s %s %s\n", w[1], w[m], k[m], c[m] }'
}

# row LABEL SUMMARY...: one line of the table, with the ratios to the floor.
row() {
  awk -v l="$1" -v b="$2" -v m="$3" -v k="$4" -v c="$5" -v fb="$floor_best" -v fm="$floor_median" \
    'BEGIN { printf "%-34s %6.2f s %6.2f s %8.1f MB %6s %6.1fx %6.1fx\n", l, b, m, k / 1024, c,
             (fb > 0 ? b / fb : 0), (fm > 0 ? m / fm : 0) }'
}

# measure NAME make_project.py-options...: makes the project and times the floor, the
# run and the check on it, and the reference program when it can be built.
measure() {
  local name=$1
  shift
  rm -rf "$tmp/project" "$tmp"/times.*
  echo "== $name: make_project.py $*"
  python3 "$root/bench/make_project.py" "$tmp/project" "$@"
  local forms bytes
  forms=$(find "$tmp/project/forms" -name '*.dfm' | wc -l)
  bytes=$(du -sb "$tmp/project" | cut -f1)
  sync
  for ((i = 0; i < runs; i++)); do
    rm -rf "$tmp/copy"
    sync
    timed copy sh -c 'cp -r "$1" "$2" && sync' copy "$tmp/project" "$tmp/copy"
    sync
    timed run "$orvconv" --recursive --source "$tmp/copy/forms" --lang "$tmp/copy/lang"
  done
  tail -1 "$tmp/out"
  # The check alone (--dry-run): reading and decoding everything, writing nothing.
  for ((i = 0; i < runs; i++)); do
    timed check "$orvconv" --recursive --source "$tmp/project/forms" --lang "$tmp/project/lang" --dry-run
  done
  if ((have_oracle)); then
    for ((i = 0; i < runs; i++)); do
      rm -rf "$tmp/oracle-forms"
      cp -r "$tmp/project/forms" "$tmp/oracle-forms"
      timed oracle "$tmp/oracle/formconv" roundtrip "$tmp/oracle-forms"
    done
  fi
  local floor_best floor_median
  read -r floor_best floor_median _ < <(summary copy)
  echo "$name: $forms form files, $((bytes / 1000)) kB in all; best and median of $runs; load $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-34s %8s %8s %11s %6s %7s %7s\n' "" best median peak CPU "best/" "median/"
  row "floor: cp -r of the project, sync" $(summary copy)
  row "orvconv run (flushed to disk)" $(summary run)
  row "orvconv --dry-run (check alone)" $(summary check)
  if ((have_oracle)); then
    row "formconv roundtrip of the forms" $(summary oracle)
  fi
}

have_oracle=0
if [[ ${ORACLE:-1} != 0 ]] && bash "$oracle/build.sh" "$tmp/oracle" >/dev/null 2>&1 && [[ -x $tmp/oracle/formconv ]]; then
  have_oracle=1
fi
if (($# > 0)); then
  measure project "$@"
else
  measure pictures --forms $((200 * scale)) --large $((4 * scale)) --binary $((26 * scale)) --seed "$scale"
  measure bindings --forms $((24 * scale)) --folders 8 --large 0 --binary $((3 * scale)) --heavy $((3 * scale)) \
    --idents 4000 --seed "$scale"
fi
((have_oracle)) || echo "formconv was left out or could not be built: no comparison with the reference program"
