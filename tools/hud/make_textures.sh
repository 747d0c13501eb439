#!/bin/sh
# The HUD's small textures: one cursor per look, the hot-spot markers per interaction mode,
# the dimming behind the hot-spot hint and the dialogue panel's background. Drawn with ImageMagick at build time.
set -e
out="$1"
mkdir -p "$out"
arrow='polygon 2,2 2,26 9,19 14,30 18,28 13,17 23,17'
cursor() { # name fill [badge drawing options...]
  name="$1"; fill="$2"; shift 2
  convert -size 32x32 xc:none -fill "$fill" -stroke black -strokewidth 1.5 -draw "$arrow" \
          -stroke none "$@" "$out/mp_$name.png"
}
cursor none '#f4ead2'
cursor examine '#f4ead2' -fill '#3070d0' -draw 'circle 24,24 24,19' -fill '#f4ead2' -draw 'circle 24,24 24,22'
cursor take '#f4ead2' -fill '#30a040' -draw 'roundrectangle 19,19 30,30 3,3'
cursor use '#f4ead2' -fill '#d08a20' -draw 'polygon 19,30 24,18 30,30'
cursor talk '#f4ead2' -fill '#a050c0' -draw 'roundrectangle 18,18 31,27 4,4' -draw 'polygon 21,26 21,31 25,26'
cursor used_by '#ffd860' -fill '#d08a20' -draw 'circle 24,24 24,18'
cursor selected '#ffd860'
cursor leave '#f4ead2' -fill '#c03030' -draw 'polygon 18,19 26,19 26,16 31,23 26,30 26,27 18,27'
cursor wait '#b0a890' -fill '#606060' -draw 'polygon 19,18 29,18 24,24 29,30 19,30 24,24'
cursor skip '#b0a890' -fill '#404040' -draw 'polygon 18,18 24,24 18,30' -draw 'polygon 24,18 30,24 24,30'
marker() { # mode colour
  convert -size 32x32 xc:none -fill none -stroke "$2" -strokewidth 3 -draw 'circle 16,16 16,4' \
          -fill "$2" -stroke none -draw 'circle 16,16 16,12' "$out/hs_$1.png"
}
marker examine '#4a90ff'
marker take '#40c060'
marker use '#f0a030'
marker talk '#c070e0'
marker leave '#ff5050'
marker none '#c0c0c0'
convert -size 4x4 xc:'#00000099' "$out/dimout.png"
convert -size 4x4 xc:'#1c140cb8' "$out/dialog_back.png"
