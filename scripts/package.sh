#!/usr/bin/env bash
# Builds, from a clean tree, the packages that users install, into dist/:
#   orvconv_VERSION_amd64.deb            the command line (no Qt)
#   orv-conv_VERSION_amd64.deb           the window, depending on orvconv
#   orv-convertor-VERSION-win64.zip      orv_conv.exe, orvconv.exe, README.md
#   orv-convertor-VERSION-win64-setup.exe  the 64-bit Windows installer
# The Debian packages come from a Release build in build-package/ (CPack,
# packaging/CMakeLists.txt), the Windows ones from the mingw cross build in
# build-package-win/ and makensis (packaging/orv_conv.nsi.in). Installs
# what is missing first (setup.sh, setup-packaging.sh, setup-windows.sh).
#
# usage: scripts/package.sh [debian] [windows]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(debian windows)
bash scripts/setup-packaging.sh
mkdir -p dist

build() {
  local dir=$1
  shift
  rm -rf "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

package_debian() {
  bash scripts/setup.sh
  rm -f dist/*.deb
  build build-package -DCMAKE_INSTALL_PREFIX=/usr
  desktop-file-validate build-package/packaging/*.desktop
  appstreamcli validate --no-net build-package/packaging/*.metainfo.xml
  (cd build-package && cpack -G DEB)
  cp build-package/packages/*.deb dist/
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
