#!/usr/bin/env bash
# Writes the COMMANDS section of the man page orvconv(1), for help2man's
# --include, from the help of each command (orvconv help COMMAND): its
# usage line as the heading, its description, and its options, one
# tagged paragraph each.
#
# usage: packaging/man-commands.sh ORVCONV OUTPUT
set -euo pipefail
orvconv=$1
output=$2

# Text made safe for roff: backslashes and hyphens escaped, a line that
# begins with a dot or a quote kept from being read as a request.
roff() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\\&&/"; }

{
  echo "[COMMANDS]"
  for command in dump form2text text2form; do
    "$orvconv" help "$command" | roff | awk '
      NR == 1 { sub(/^Usage: /, ""); printf ".SS \"%s\"\n", $0; next }
      /^Options:$/ { options = 1; next }
      /^$/ { blank = 1; next }
      options && match($0, /^  +\\-[^ ]*(, \\-[^ ]*)? +/) {
        tag = substr($0, 1, RLENGTH); text = substr($0, RLENGTH + 1)
        gsub(/^ +| +$/, "", tag); gsub(/\\-[^ ,]*/, "\\fB&\\fR", tag)
        printf ".TP\n%s\n%s\n", tag, text; blank = 0; next
      }
      { if (blank) print ".PP"; blank = 0; print }'
  done
} >"$output"
