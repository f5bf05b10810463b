#!/usr/bin/env bash
# Installs the packages of dist/ (scripts/package.sh) as a user would and
# checks what the user gets; then removes them and checks that nothing is
# left. Needs root (or sudo) for dpkg.
#   Debian: both packages install with dpkg -i (the command line's without
#   Qt), orvconv --version, man orvconv and man -l, the bash completion, the
#   desktop entry and AppStream metadata, orv_conv started from its
#   installed path on a virtual display; both packages removed cleanly.
#   Windows: the ZIP's files; the installer run silently (/S) under Wine in
#   a fresh prefix, the installed orvconv.exe --version, the icon and the
#   version resource of both programs, the Start menu shortcut and the
#   uninstall entry, the installed window shown; the uninstaller (/S)
#   removes it all.
#
# usage: scripts/test-packages.sh [debian] [windows]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(debian windows)
version=$(sed -n 's/^project(orv_convertor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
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
# the display, then ended (Alt+F4 where Close is "key", else SIGTERM).
window_appears() {
  local close=$1
  shift
  "$@" >/dev/null 2>&1 &
  local program=$!
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lang Converter$' | head -1) || {
    kill "$program" 2>/dev/null
    fail "the window \"Lang Converter\" of $* did not appear"
  }
  if [ "$close" = key ]; then
    xdotool windowfocus --sync "$window" key alt+F4
  else
    kill -TERM "$program"
  fi
  wait_for eval "! kill -0 $program 2>/dev/null" || {
    kill -KILL "$program"
    fail "$* did not end"
  }
  wait "$program" 2>/dev/null || true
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

  step "dpkg -i $cli"
  $sudo dpkg -i "$cli" >/dev/null
  cleanups+=("$sudo dpkg --purge orv-conv orvconv >/dev/null 2>&1")
  [ "$(command -v orvconv)" = /usr/bin/orvconv ] || fail "orvconv is not /usr/bin/orvconv"
  orvconv --version | head -1 | grep -qx "orvconv (ORV convertor) $version" || fail "orvconv --version: $(orvconv --version)"
  # The man page, by name and by file, describes the options of --help.
  for page in "man orvconv" "man -l /usr/share/man/man1/orvconv.1.gz"; do
    local text
    text=$(MANWIDTH=80 $page 2>&1 | col -b) || fail "$page: $text"
    for option in --source --lang --dry-run --backup-dir --recursive --json EXAMPLES; do
      grep -q -- "$option" <<<"$text" || fail "$page does not mention $option"
    done
  done
  test_completion

  step "dpkg -i $window"
  $sudo dpkg -i "$window" >/dev/null
  desktop-file-validate /usr/share/applications/org.orvell.orv_conv.desktop
  appstreamcli validate --no-net /usr/share/metainfo/org.orvell.orv_conv.metainfo.xml >/dev/null ||
    fail "the AppStream metadata does not validate"
  [ -s /usr/share/icons/hicolor/scalable/apps/org.orvell.orv_conv.svg ] || fail "the icon is not installed"
  man -l /usr/share/man/man1/orv_conv.1.gz >/dev/null 2>&1 || fail "man -l orv_conv.1.gz"
  start_virtual_display test-packages
  step "orv_conv on $DISPLAY"
  window_appears term /usr/bin/orv_conv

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
  touch "$scratch/file.txt"
  local cases=(
    "options|orvconv --so|--source=|dump"
    "commands|orvconv d|dump|--source="
    "a command's options|orvconv dump --j|--json|--source="
    "help's commands|orvconv help f|form2text|--json"
    "directories after --lang|orvconv --lang $scratch/|$scratch/sub|$scratch/file.txt"
    "directories after --source=|orvconv --source=$scratch/|$scratch/sub|$scratch/file.txt"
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

test_windows() {
  local zip setup
  zip=$(ls dist/orv-convertor-"$version"-win64.zip) || fail "no Windows ZIP in dist/ (bash scripts/package.sh)"
  setup=$(ls dist/orv-convertor-"$version"-win64-setup.exe) || fail "no Windows installer in dist/"
  step "$(basename "$zip"): $(du -k "$zip" | cut -f1) KiB; $(basename "$setup"): $(du -k "$setup" | cut -f1) KiB"
  local listing
  listing=$(unzip -Z1 "$zip")
  for f in orv_conv.exe orvconv.exe README.md; do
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
  step "wine $(basename "$setup") /S"
  wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer failed"
  for f in orv_conv.exe orvconv.exe README.md Uninstall.exe; do
    [ -f "$dir/$f" ] || fail "the installer did not put $f into Program Files: $(ls "$dir" 2>&1)"
  done
  # Both programs carry the icon and a version resource with the version.
  for f in orv_conv.exe orvconv.exe; do
    wrestool -l --type=14 "$dir/$f" | grep -q group_icon || fail "$f carries no icon"
    wrestool -x --raw --type=16 "$dir/$f" | tr -d '\0' | grep -aq "ProductVersion$version" ||
      fail "$f carries no version resource of version $version"
  done
  [ -f "$link" ] || fail "no Start menu shortcut"
  wine reg query "$key" /v DisplayVersion </dev/null 2>/dev/null | grep -q "$version" || fail "no uninstall entry"
  local installed='C:\Program Files\ORV convertor'
  wine "$installed\\orvconv.exe" --version </dev/null 2>/dev/null | tr -d '\r' | head -1 |
    grep -qx "orvconv (ORV convertor) $version" || fail "the installed orvconv.exe --version"
  step "the installed orv_conv.exe on $DISPLAY"
  window_appears key wine "$installed\\orv_conv.exe"

  step "wine Uninstall.exe /S"
  wine "$installed\\Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
  # The uninstaller goes on from a copy of itself in the temporary folder.
  wait_for eval '[ ! -e "$dir" ]' || fail "Program Files still holds: $(ls "$dir")"
  [ -e "$link" ] && fail "the Start menu shortcut is left"
  wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the uninstall entry is left"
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
