#!/usr/bin/env bash
# Installs what making and checking the packages needs: dpkg-dev (CPack's
# Debian packages and their shared-library dependencies through
# dpkg-shlibdeps), help2man (the man page from --help), man-db (reading it),
# desktop-file-utils and appstream (checking the desktop entry and the
# AppStream metadata), NSIS, zip and icoutils (the Windows installer and
# ZIP, and the resources of the Windows programs looked at),
# bash-completion (the completion tried out), and xvfb and xdotool (the
# installed windows started on a virtual display).
# Safe to run again: it installs only what is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  dpkg-dev file
  help2man man-db
  desktop-file-utils appstream
  nsis zip unzip icoutils
  bash-completion
  xvfb xauth xdotool
)

exec bash "$(dirname "$0")/install-missing.sh" setup-packaging "${packages[@]}"
