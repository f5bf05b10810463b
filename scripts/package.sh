#!/usr/bin/env bash
# Builds, from a clean tree, the packages that users install, into dist/:
#   orvconv_VERSION_amd64.deb            the command line (no Qt)
#   orv-conv_VERSION_amd64.deb           the window, depending on orvconv
#   orvconv-dbgsym_VERSION_amd64.deb     their debug symbols
#   orv-conv-dbgsym_VERSION_amd64.deb
#   orv-convertor-VERSION-win64.zip      orv_conv.exe, orvconv.exe, README.md,
#                                        LICENSE.txt, NEWS.md
#   orv-convertor-VERSION-win64-setup.exe  the 64-bit Windows installer
# The Debian packages are built the Debian way, by dpkg-buildpackage and
# debhelper from debian/, over a copy of the source in build-package/ (the
# files git knows, committed or not); the tests are left to scripts/test.sh
# (nocheck). The Windows ones come from the mingw cross build in
# build-package-win/: the ZIP by CPack, the installer by makensis
# (packaging/orv_conv.nsi.in). Installs what is missing first (setup.sh,
# setup-packaging.sh, setup-windows.sh). docs/packaging.md tells more.
#
# usage: scripts/package.sh [debian] [windows]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(debian windows)
version=$(sed -n 's/^project(orv_convertor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
bash scripts/setup-packaging.sh
mkdir -p dist

build() {
  local dir=$1
  shift
  rm -rf "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# Copies the source into Dir: the files git knows, committed or not, but
# for those it ignores; without git, the tree but for its build folders.
copy_source() {
  local dir=$1
  mkdir -p "$dir"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf - | tar -xf - -C "$dir"
  else
    tar --exclude='./build*' --exclude=./dist -cf - . | tar -xf - -C "$dir"
  fi
}

package_debian() {
  bash scripts/setup.sh
  bash scripts/debian-changelog.sh --check
  rm -f dist/*.deb
  rm -rf build-package
  local tree=build-package/orv-convertor-$version
  copy_source "$tree"
  (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc -Pnocheck)
  cp build-package/*.deb dist/
}

package_windows() {
  bash scripts/setup-windows.sh
  rm -f dist/*win64*
  build build-package-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
  (cd build-package-win && cpack -G ZIP)
  cp build-package-win/packages/*.zip dist/
  local stage
  stage="$(mktemp -d)"
  cmake --install build-package-win --prefix "$stage" --strip >/dev/null
  makensis -V2 -DSTAGE="$stage" -DOUTDIR="$PWD/dist" build-package-win/packaging/orv_conv.nsi
  rm -rf "$stage"
}

for kind in "${kinds[@]}"; do
  case $kind in
    debian) package_debian ;;
    windows) package_windows ;;
    *)
      echo "package: unknown kind '$kind' (debian, windows)" >&2
      exit 2
      ;;
  esac
done
ls -l dist/
