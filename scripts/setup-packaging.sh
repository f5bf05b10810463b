#!/usr/bin/env bash
# Installs what making and checking the packages needs: dpkg-dev,
# build-essential and debhelper (the Debian packages, built by
# dpkg-buildpackage from debian/), lintian (checking them), help2man (the
# man pages from --help and --version), man-db (reading them),
# desktop-file-utils and appstream (checking the desktop entry and the
# AppStream metadata), NSIS, zip and icoutils (the Windows installer and
# ZIP, and the resources of the Windows programs looked at),
# bash-completion (the completion tried out), and xvfb and xdotool (the
# installed windows started on a virtual display).
# Safe to run again: it installs only what is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  dpkg-dev build-essential debhelper file
  lintian
  help2man man-db
  desktop-file-utils appstream
  nsis zip unzip icoutils
  bash-completion
  xvfb xauth xdotool
)

exec bash "$(dirname "$0")/install-missing.sh" setup-packaging "${packages[@]}"
