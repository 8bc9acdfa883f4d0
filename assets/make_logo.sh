#!/usr/bin/env bash
# Draws logo.png, the 64 x 64 picture from which the build makes bouncing's icon.raw.
# Opaque throughout: a night-blue tile, a sunrise disc over two hills, and a bright frame.
# usage: assets/make_logo.sh   (needs ImageMagick's convert; logo.png is committed)
set -euo pipefail
cd "$(dirname "$0")"
convert -size 64x64 gradient:'#16244f-#3b5ba9' \
  -fill '#ffb347' -stroke '#ffd27a' -strokewidth 2 -draw 'circle 32,30 32,14' \
  -stroke none -fill '#2e8b57' -draw 'ellipse 14,58 30,16 180,360' \
  -fill '#3cb371' -draw 'ellipse 48,60 30,14 180,360' \
  -fill '#1f6f45' -draw 'rectangle 0,56 63,63' \
  -fill none -stroke '#e8f0ff' -strokewidth 2 -draw 'roundrectangle 1,1 62,62 8,8' \
  -alpha off -depth 8 -define png:color-type=2 -strip logo.png
