#!/bin/sh
# The main menu's page arrows (scrolling the save lists, stepping the difficulty), each plain
# and highlighted, drawn with ImageMagick at build time.
set -e
out="$1"
mkdir -p "$out"
# arrow <name> <fill> <rotation>: an arrow pointing up, turned by rotation degrees.
arrow() {
  convert -size 64x64 xc:none -fill "$2" -stroke '#2b1c0c' -strokewidth 3 \
          -draw 'polygon 32,6 60,40 44,40 44,58 20,58 20,40 4,40' -rotate "$3" "$out/mm_arrow_$1.png"
}
for look in normal:#8a6a3a selected:#d0801a; do
  name=${look%%:*}
  fill=${look#*:}
  arrow up_$name "$fill" 0
  arrow right_$name "$fill" 90
  arrow down_$name "$fill" 180
  arrow left_$name "$fill" 270
done
