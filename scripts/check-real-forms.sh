#!/usr/bin/env bash
# Checks the form codec and the form pass on a folder of form texts written
# by others, against an independent implementation of form streaming
# (formconv, built here with Free Pascal): the round trip of each text's
# binary through form2text and text2form, the reading of the text, and the
# cut of LangProps properties put into it, from the text saved as a form
# file and from its binary. scripts/check_real_forms.py says what each check
# compares. Not part of the test suite: the folder stays outside the
# project, and nothing is copied into it.
#
# usage: scripts/check-real-forms.sh FOLDER [BUILD_DIR]
#   FOLDER          the form texts (*.dfm, *.lfm, *.txt), e.g. ../shared/realforms
#   BUILD_DIR       a build with orvconv (default: build)
#   ORV_ORACLE_DIR  where formconv.pas and its build.sh are (default:
#                   ../shared/tools/oracle, beside the project's folder)
# Exit status 0 when every text that formconv reads passes, 1 otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 1 ]] || { sed -n '11,15s/^# \{0,1\}//p' "$0" >&2; exit 2; }
folder=$(cd "$1" && pwd)
build=$(cd "${2:-$root/build}" && pwd)
oracle=${ORV_ORACLE_DIR:-$root/../shared/tools/oracle}
orvconv="$build/src/cli/orvconv"
[[ -x $orvconv ]] || { echo "no $orvconv: build it first (scripts/build.sh)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash "$oracle/build.sh" "$tmp" >/dev/null
python3 "$root/scripts/check_real_forms.py" "$tmp/formconv" "$orvconv" "$root/tests/data/lang/Example.lng" "$folder"
