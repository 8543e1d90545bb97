#!/usr/bin/env bash
# Renders the application icon's PNG sizes from packaging/icons/holdfolio.svg. The PNGs are
# committed, so building needs no SVG renderer; run this (needs rsvg-convert from librsvg2-bin)
# after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" holdfolio.svg -o "hicolor/${size}x${size}/apps/holdfolio.png"
done
