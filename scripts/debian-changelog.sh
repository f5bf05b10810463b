#!/usr/bin/env bash
# Makes debian/changelog from NEWS.md, the history kept by hand: one entry
# per release, newest first, each "-" item of the release a "*" item, signed
# by the Maintainer of debian/control on the release's day. Run it after
# adding to NEWS.md and commit both files.
#
# usage: scripts/debian-changelog.sh           writes debian/changelog
#        scripts/debian-changelog.sh --check   fails when debian/changelog is
#            not what NEWS.md makes, or when the newest release is not the
#            version and day of the CMake project (ORV_RELEASE_DATE), as
#            scripts/package.sh checks
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "debian-changelog: $*" >&2
  exit 1
}

source_name=$(sed -n 's/^Source: *//p' debian/control)
maintainer=$(sed -n 's/^Maintainer: *//p' debian/control)
if [ -z "$source_name" ] || [ -z "$maintainer" ]; then
  fail "debian/control names no Source or no Maintainer"
fi

# The changelog, on standard output. A release is "## VERSION (YYYY-MM-DD)";
# an item begins with "- " and goes on in lines indented by two blanks.
# Backquotes (Markdown's code) are dropped.
changelog() {
  local line number=0 version="" date="" signed=""
  local heading='^## ([0-9][0-9A-Za-z.+~-]*) \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$'
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line=${line//\`/}
    if [[ $line =~ $heading ]]; then
      [ -z "$version" ] || printf '\n -- %s  %s\n\n' "$maintainer" "$signed"
      version=${BASH_REMATCH[1]}
      date=${BASH_REMATCH[2]}
      signed=$(LC_ALL=C date -u -R -d "$date") || fail "NEWS.md:$number: no such day: $date"
      printf '%s (%s) unstable; urgency=medium\n\n' "$source_name" "$version"
    elif [ -z "$version" ] || [ -z "$line" ]; then
      continue # the words before the first release, and blank lines
    elif [[ $line == "- "* ]]; then
      printf '  * %s\n' "${line#- }"
    elif [[ $line == "  "[![:space:]]* ]]; then
      printf '    %s\n' "${line#  }"
    else
      fail "NEWS.md:$number: neither a release heading nor part of an item: $line"
    fi
  done <NEWS.md
  [ -n "$version" ] || fail "NEWS.md holds no release (## VERSION (YYYY-MM-DD))"
  printf '\n -- %s  %s\n' "$maintainer" "$signed"
}

made=$(changelog)
case ${1:-} in
  "")
    printf '%s\n' "$made" >debian/changelog
    echo "debian-changelog: debian/changelog"
    ;;
  --check)
    [ "$(cat debian/changelog)" = "$made" ] ||
      fail "debian/changelog is not what NEWS.md makes: run bash scripts/debian-changelog.sh and commit it"
    project=$(sed -n 's/^project(orv_convertor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
    released=$(sed -n 's/^set(ORV_RELEASE_DATE \([0-9-]*\))/\1/p' CMakeLists.txt)
    newest=$(sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/\1 \2/p' NEWS.md | head -1)
    [ "$newest" = "$project $released" ] ||
      fail "the newest release in NEWS.md is $newest, the project's $project $released (CMakeLists.txt)"
    ;;
  *)
    echo "usage: scripts/debian-changelog.sh [--check]" >&2
    exit 2
    ;;
esac
