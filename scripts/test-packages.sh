#!/usr/bin/env bash
# Checks the packages of dist/ (scripts/package.sh) as a distribution and a
# user would, installs them, tries them, removes them and checks that
# nothing is left. Needs root (or sudo) for dpkg and the Wine installs.
#   Debian: lintian (its default profile, with --pedantic for the
#   information) finds no error and no warning; both packages install with
#   dpkg -i (the command line's without Qt); orvconv --version with its
#   copyright; the man pages read without a warning of man's and hold
#   their sections (ENVIRONMENT, the commands' options, the window's keys,
#   COPYRIGHT, a date); the bash completion; the desktop entry and the
#   AppStream metadata validate; the icons at every hicolor size; orv_conv
#   started from its installed path on a virtual display, its window's class
#   the desktop entry's StartupWMClass; both packages removed cleanly.
#   Windows: the ZIP's files; the installer run silently (/S) under Wine in
#   a fresh prefix, without and with the command line on the PATH
#   (/PATH=1): orvconv --version from a new command prompt only with it;
#   an upgrade keeps the choice; the installer waits for an open window;
#   the version resources (company, description, copyright) and manifests
#   of both programs, the Start menu shortcut and the uninstall entry (with
#   its size and publisher), the installed window shown; the uninstaller
#   (/S) removes it all and leaves the PATH as it was.
#
# usage: scripts/test-packages.sh [debian] [windows]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(debian windows)
version=$(sed -n 's/^project(orv_convertor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
released=$(sed -n 's/^set(ORV_RELEASE_DATE \([0-9-]*\))/\1/p' CMakeLists.txt)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

fail() {
  echo "test-packages: $*" >&2
  exit 1
}
step() { echo "test-packages: $*"; }

# A virtual display of its own (virtual-display.sh), started when a window
# is to be shown; its process and what else is to be undone at the end are
# noted here.
source scripts/virtual-display.sh
xvfb=""
cleanups=()
cleanup() {
  local c
  for c in "${cleanups[@]}"; do eval "$c" || true; done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
# Waits up to 30 seconds for the command to succeed.
wait_for() {
  for ((i = 0; i < 300; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The window "Lang Converter" of the program started as Command, found on
# the display (and Check, when given after "--", run while it is shown,
# must succeed), then ended (Alt+F4 where Close is "key", else SIGTERM).
window_appears() {
  local close=$1
  shift
  local command=() check=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    command+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift && check=("$@")
  "${command[@]}" >/dev/null 2>&1 &
  local program=$!
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lang Converter$' | head -1) || {
    kill "$program" 2>/dev/null
    fail "the window \"Lang Converter\" of ${command[*]} did not appear"
  }
  if [ ${#check[@]} -gt 0 ] && ! "${check[@]}" >/dev/null 2>&1; then
    kill "$program" 2>/dev/null
    fail "while the window of ${command[*]} is shown: ${check[*]} fails"
  fi
  if [ "$close" = key ]; then
    xdotool windowfocus --sync "$window" key alt+F4
  else
    kill -TERM "$program"
  fi
  wait_for eval "! kill -0 $program 2>/dev/null" || {
    kill -KILL "$program"
    fail "${command[*]} did not end"
  }
  wait "$program" 2>/dev/null || true
}

# Lintian on the Debian packages and their debug symbols: every tag shown,
# an error or a warning fails.
test_lintian() {
  step "lintian --pedantic $*"
  local tags
  tags=$(lintian --pedantic --display-info --show-overrides "$@" 2>&1 | grep -v '^running with root privileges') || true
  [ -z "$tags" ] || printf '%s\n' "$tags"
  grep -q '^[EW]: ' <<<"$tags" && fail "lintian finds errors or warnings"
  true
}

# Man page Page (a file) reads without a warning of man's and holds every
# section named after it.
test_man_page() {
  local page=$1 text warnings section
  shift
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
  # Blanks squeezed, as justified lines spread the words.
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b | tr -s '[:blank:]' ' ')
  for section in "$@"; do
    grep -q -- "$section" <<<"$text" || fail "$page does not hold $section"
  done
  # The footer's date, the release's month.
  tail -1 <<<"$text" | grep -q "$(LC_ALL=C date -u -d "$released" '+%B %Y')" ||
    fail "$page is not dated by the release ($released): $(tail -1 <<<"$text")"
}

test_debian() {
  local cli window
  cli=$(ls dist/orvconv_"$version"_*.deb) || fail "no orvconv package in dist/ (bash scripts/package.sh)"
  window=$(ls dist/orv-conv_"$version"_*.deb) || fail "no orv-conv package in dist/"
  for deb in "$cli" "$window"; do
    step "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; Depends: $(dpkg-deb -f "$deb" Depends)"
  done
  dpkg-deb -f "$cli" Depends | grep -qi qt && fail "the command line's package depends on Qt"
  dpkg-deb -f "$window" Depends | grep -q "orvconv (= $version)" || fail "the window's package does not depend on orvconv"
  test_lintian dist/*_"$version"_*.deb

  step "dpkg -i $cli"
  $sudo dpkg -i "$cli" >/dev/null
  cleanups+=("$sudo dpkg --purge orv-conv orvconv >/dev/null 2>&1")
  [ "$(command -v orvconv)" = /usr/bin/orvconv ] || fail "orvconv is not /usr/bin/orvconv"
  orvconv --version | head -1 | grep -qx "orvconv (ORV convertor) $version" || fail "orvconv --version: $(orvconv --version)"
  orvconv --version | grep -qx "Copyright (C) 2026 The ORV convertor developers" ||
    fail "orvconv --version has no copyright: $(orvconv --version)"
  for f in copyright changelog.gz; do
    [ -s /usr/share/doc/orvconv/$f ] || fail "orvconv has no /usr/share/doc/orvconv/$f"
  done
  # The man page, by name and by file, describes the options of --help and
  # of each command.
  man orvconv >/dev/null 2>&1 || fail "man orvconv"
  test_man_page /usr/share/man/man1/orvconv.1.gz --source --lang --dry-run --backup-dir --recursive --json \
    EXAMPLES ENVIRONMENT LC_CTYPE LC_ALL LANG COMMANDS "orvconv dump \[--json\] FILE" "orvconv form2text" \
    "orvconv text2form" "standard input" COPYRIGHT "The ORV convertor developers"
  test_completion

  step "dpkg -i $window"
  $sudo dpkg -i "$window" >/dev/null
  orv_conv --version | head -2 | tr '\n' '|' |
    grep -qx "orv_conv (ORV convertor) $version|Copyright (C) 2026 The ORV convertor developers|" ||
    fail "orv_conv --version: $(orv_conv --version)"
  local desktop=/usr/share/applications/org.orvell.orv_conv.desktop
  desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
  local report
  report=$(appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.orvell.orv_conv.metainfo.xml 2>&1) ||
    fail "the AppStream metadata does not validate: $report"
  [ -s /usr/share/icons/hicolor/scalable/apps/org.orvell.orv_conv.svg ] || fail "the icon is not installed"
  local size
  for size in 16 32 48 64 128 256; do
    file /usr/share/icons/hicolor/${size}x$size/apps/org.orvell.orv_conv.png | grep -q "PNG image data, $size x $size" ||
      fail "no icon of $size pixels"
  done
  test_man_page /usr/share/man/man1/orv_conv.1.gz --help --version KEYS Tab Enter Alt+S F4 ENVIRONMENT LC_CTYPE \
    COPYRIGHT "The ORV convertor developers"
  start_virtual_display test-packages
  step "orv_conv on $DISPLAY, its window of the desktop entry's class"
  local class
  class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  [ -n "$class" ] || fail "the desktop entry names no StartupWMClass"
  window_appears term /usr/bin/orv_conv -- xdotool search --class "^$class\$"

  # Both packages leave no file behind.
  local files
  files=$(dpkg -L orvconv orv-conv | sort -u)
  step "removing both packages"
  $sudo dpkg -r orv-conv >/dev/null
  $sudo dpkg -r orvconv >/dev/null
  for f in $files; do
    [ -d "$f" ] && continue
    [ -e "$f" ] && fail "$f is left after the packages were removed"
  done
  dpkg -s orvconv >/dev/null 2>&1 && dpkg -s orvconv | grep -q "^Status: install" && fail "orvconv is still installed"
  command -v orvconv >/dev/null && fail "orvconv is still on the PATH"
  true
}

# The bash completion, as bash offers it: Line is the words typed, the
# last being the one completed; Expected a word the offer must hold, Absent
# one it must not.
test_completion() {
  step "bash completion"
  local scratch
  scratch="$(mktemp -d)"
  mkdir "$scratch/sub"
  touch "$scratch/file.txt" "$scratch/English.LNG" "$scratch/german.lng" "$scratch/Main.Dfm"
  local cases=(
    "options|orvconv --so|--source=|dump"
    "short options|orvconv -|-V|dump"
    "commands|orvconv d|dump|--source="
    "a command's options|orvconv dump --j|--json|--source="
    "a command's short options|orvconv dump -|-h|-V"
    "help's commands|orvconv help f|form2text|--json"
    "directories after --lang|orvconv --lang $scratch/|$scratch/sub|$scratch/file.txt"
    "directories after --source=|orvconv --source=$scratch/|$scratch/sub|$scratch/file.txt"
    "language files in capitals after dump|orvconv dump $scratch/|$scratch/English.LNG|$scratch/Main.Dfm"
    "language files in small letters after dump|orvconv dump $scratch/|$scratch/german.lng|$scratch/file.txt"
    "form files after form2text|orvconv form2text $scratch/|$scratch/Main.Dfm|$scratch/English.LNG"
    "any file for form2text's OUT|orvconv form2text Main.dfm $scratch/|$scratch/file.txt|$scratch/nothing"
    "any file after text2form|orvconv text2form $scratch/|$scratch/file.txt|$scratch/nothing"
  )
  local c name line expected absent offer
  for c in "${cases[@]}"; do
    IFS='|' read -r name line expected absent <<<"$c"
    offer=$(bash -c '
      source /usr/share/bash-completion/bash_completion
      source /usr/share/bash-completion/completions/orvconv
      COMP_LINE=$1
      read -ra COMP_WORDS <<<"$1"
      [[ $1 == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_POINT=${#1}
      _orvconv orvconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$line")
    grep -qxF -- "$expected" <<<"$offer" || fail "completion, $name: '$line' does not offer $expected: $offer"
    grep -qxF -- "$absent" <<<"$offer" && fail "completion, $name: '$line' offers $absent"
  done
  rm -rf "$scratch"
}

# Under Wine: the machine's PATH as the registry holds it, and what a new
# command prompt makes of "orvconv --version".
machine_path() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v Path </dev/null 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p'
}
version_from_a_new_prompt() {
  wine cmd /c orvconv --version </dev/null 2>/dev/null | tr -d '\r' | head -1
}

test_windows() {
  local zip setup
  zip=$(ls dist/orv-convertor-"$version"-win64.zip) || fail "no Windows ZIP in dist/ (bash scripts/package.sh)"
  setup=$(ls dist/orv-convertor-"$version"-win64-setup.exe) || fail "no Windows installer in dist/"
  step "$(basename "$zip"): $(du -k "$zip" | cut -f1) KiB; $(basename "$setup"): $(du -k "$setup" | cut -f1) KiB"
  local listing
  listing=$(unzip -Z1 "$zip")
  for f in orv_conv.exe orvconv.exe README.md LICENSE.txt NEWS.md; do
    grep -qx "orv-convertor-$version-win64/$f" <<<"$listing" || fail "the ZIP lacks $f: $listing"
  done

  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/orv-wine.XXXXXX")"
  cleanups+=("wineserver -k >/dev/null 2>&1; rm -rf '$WINEPREFIX'")
  [ -n "$xvfb" ] || start_virtual_display test-packages
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot --init </dev/null >/dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

  local dir="$WINEPREFIX/drive_c/Program Files/ORV convertor"
  local link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ORV convertor.lnk"
  local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ORV convertor'
  local installed='C:\Program Files\ORV convertor'
  local path_before
  path_before=$(machine_path)
  [ -n "$path_before" ] || fail "Wine's prefix has no PATH"

  # Without the PATH: the default.
  step "wine $(basename "$setup") /S"
  wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer failed"
  for f in orv_conv.exe orvconv.exe README.md LICENSE.txt NEWS.md Uninstall.exe; do
    [ -f "$dir/$f" ] || fail "the installer did not put $f into Program Files: $(ls "$dir" 2>&1)"
  done
  [ "$(machine_path)" = "$path_before" ] || fail "the installer changed the PATH unasked: $(machine_path)"
  [ "$(version_from_a_new_prompt)" != "orvconv (ORV convertor) $version" ] ||
    fail "orvconv runs from a new command prompt without the PATH chosen"
  # Both programs carry the icon, a version resource with the version, the
  # publisher, a description and the copyright, and a manifest: long paths,
  # and for the window the pixels per inch of each monitor.
  local f resource
  for f in orv_conv.exe orvconv.exe; do
    wrestool -l --type=14 "$dir/$f" | grep -q group_icon || fail "$f carries no icon"
    resource=$(wrestool -x --raw --type=16 "$dir/$f" | tr -d '\0')
    for field in "ProductVersion$version" "CompanyNameThe ORV convertor developers" "FileDescriptionORV convertor" \
      "LegalCopyrightCopyright (C) 2026 The ORV convertor developers"; do
      grep -aqF "$field" <<<"$resource" || fail "the version resource of $f lacks $field"
    done
    wrestool -x --raw --type=24 "$dir/$f" | grep -aq '<longPathAware[^>]*>true<' || fail "$f is not long-path aware"
  done
  wrestool -x --raw --type=24 "$dir/orv_conv.exe" | grep -aq '<dpiAwareness[^>]*>PerMonitorV2' ||
    fail "orv_conv.exe is not aware of each monitor's pixels per inch"
  [ -f "$link" ] || fail "no Start menu shortcut"
  local entry
  entry=$(wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r')
  grep -q "DisplayVersion.*$version" <<<"$entry" || fail "no uninstall entry: $entry"
  grep -q "Publisher.*The ORV convertor developers" <<<"$entry" || fail "the uninstall entry names no publisher: $entry"
  grep -Eq "EstimatedSize +REG_DWORD +0x[0-9a-f]*[1-9a-f]" <<<"$entry" || fail "the uninstall entry has no size: $entry"
  wine "$installed\\orvconv.exe" --version </dev/null 2>/dev/null | tr -d '\r' | head -2 | tr '\n' '|' |
    grep -qx "orvconv (ORV convertor) $version|Copyright (C) 2026 The ORV convertor developers|" ||
    fail "the installed orvconv.exe --version"
  step "the installed orv_conv.exe on $DISPLAY"
  window_appears key wine "$installed\\orv_conv.exe"

  # With the PATH: orvconv runs from a new command prompt; an upgrade that
  # does not say keeps the choice; /PATH=0 takes it back.
  step "wine $(basename "$setup") /S /PATH=1"
  wine "$setup" /S /PATH=1 </dev/null >/dev/null 2>&1 || fail "the installer failed with /PATH=1"
  [ "$(machine_path)" = "$path_before;$installed" ] || fail "the PATH after /PATH=1: $(machine_path)"
  [ "$(version_from_a_new_prompt)" = "orvconv (ORV convertor) $version" ] ||
    fail "orvconv --version from a new command prompt: $(version_from_a_new_prompt)"
  step "the upgrade keeps the choice: wine $(basename "$setup") /S"
  wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the upgrade failed"
  [ "$(machine_path)" = "$path_before;$installed" ] || fail "the upgrade did not keep the PATH: $(machine_path)"
  step "the installer waits for the open window"
  window_appears key wine "$installed\\orv_conv.exe" -- eval "! wine '$setup' /S </dev/null >/dev/null 2>&1"
  [ "$(machine_path)" = "$path_before;$installed" ] || fail "the refused installer changed the PATH"

  step "wine Uninstall.exe /S"
  wine "$installed\\Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
  # The uninstaller goes on from a copy of itself in the temporary folder.
  wait_for eval '[ ! -e "$dir" ]' || fail "Program Files still holds: $(ls "$dir")"
  [ -e "$link" ] && fail "the Start menu shortcut is left"
  wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the uninstall entry is left"
  wine reg query 'HKLM\Software\ORV convertor' </dev/null >/dev/null 2>&1 && fail "the installer's settings are left"
  [ "$(machine_path)" = "$path_before" ] || fail "the PATH after uninstalling: $(machine_path)"
  [ "$(version_from_a_new_prompt)" != "orvconv (ORV convertor) $version" ] ||
    fail "orvconv still runs from a new command prompt"
  true
}

for kind in "${kinds[@]}"; do
  case $kind in
    debian) test_debian ;;
    windows) test_windows ;;
    *)
      echo "test-packages: unknown kind '$kind' (debian, windows)" >&2
      exit 2
      ;;
  esac
done
step "every package installs, works and is removed cleanly"
