#!/usr/bin/env bash
# Draws, from the icon's drawing packaging/orv_conv.svg, the Windows icon
# packaging/orv_conv.ico at the sizes Windows picks from (16 to 256 pixels)
# and the PNGs packaging/icons/orv_conv-SIZE.png at the sizes of the hicolor
# icon theme (16 to 256), which the Qt window carries in itself and the
# Debian package installs, so that the icon shows without Qt's SVG plugin.
# Run it again after changing the drawing, and commit what it draws: the
# builds take these files as they are. Installs rsvg-convert and icotool
# when they are missing (root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-missing.sh make-icon librsvg2-bin icoutils
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 24 32 48 64 256; do
  rsvg-convert -w "$size" -h "$size" packaging/orv_conv.svg -o "$work/$size.png"
  pngs+=("$work/$size.png")
done
# The largest size is kept compressed (PNG), as Windows expects it.
icotool -c -o packaging/orv_conv.ico "${pngs[@]:0:5}" -r "${pngs[5]}"
mkdir -p packaging/icons
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" packaging/orv_conv.svg -o "packaging/icons/orv_conv-$size.png"
done
echo "make-icon: packaging/orv_conv.ico, packaging/icons/orv_conv-{16,32,48,64,128,256}.png"
