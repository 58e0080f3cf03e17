#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from its SVG (run after editing
# packaging/icons/io.github.telvaro.Telvaro.svg; the PNGs are kept in the tree
# so a build needs no SVG renderer). Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../packaging/icons"
svg=io.github.telvaro.Telvaro.svg
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$size/${svg%.svg}.png"
done
echo "Rendered $(ls -d */ | wc -l) sizes of $svg"
