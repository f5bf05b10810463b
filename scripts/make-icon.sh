#!/usr/bin/env bash
# Draws the Windows icon packaging/orv_conv.ico from the icon's drawing
# packaging/orv_conv.svg, at the sizes Windows picks from (16 to 256 pixels).
# Run it again after changing the drawing, and commit both files: the
# Windows build takes the .ico as it is. Installs rsvg-convert and icotool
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
echo "make-icon: packaging/orv_conv.ico"
