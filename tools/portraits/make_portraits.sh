#!/bin/sh
# The party portraits of the demo's characters, drawn with ImageMagick at build time:
# "icon_<character id>.tga" plus its "_active" (gold frame) and "_selected" (light frame) images,
# rows stored from the top (the picture loader reads them so whatever the origin flag says).
#   make_portraits.sh <output folder>
set -e
out="$1"
mkdir -p "$out"
portrait() { # character id, skin, hair, coat
  id="$1"; skin="$2"; hair="$3"; coat="$4"
  for look in plain active selected; do
    case $look in
      plain) frame='#3a2a1a'; name="icon_$id.tga" ;;
      active) frame='#e8c040'; name="icon_${id}_active.tga" ;;
      selected) frame='#f4ead2'; name="icon_${id}_selected.tga" ;;
    esac
    convert -size 64x64 xc:none -orient TopLeft -fill '#2a2018' -stroke "$frame" -strokewidth 4 \
            -draw 'roundrectangle 2,2 61,61 8,8' -stroke none \
            -fill "$coat" -draw 'ellipse 32,62 22,16 180,360' \
            -fill "$skin" -draw 'circle 32,30 32,15' \
            -fill "$hair" -draw 'ellipse 32,20 15,8 180,360' \
            -fill black -draw 'circle 26,30 26,32' -draw 'circle 38,30 38,32' \
            "$out/$name"
  done
}
portrait characters_hero '#e8c4a0' '#6a4020' '#305090'
portrait characters_innkeeper '#d8a888' '#a0a0a0' '#7a3020'
