#!/bin/sh
# The main menu's pictures, from the raw images that ruvo_menubook_gen writes:
#   make_pictures.sh <raw folder> <texture folder>
# menu_back01..04.dds  the study (2000 x 1500 in four 1024 x 1024 quarters, DXT1)
# menu_lightmap01.dds  the candle's glow with alpha (512 x 512, DXT5; the patch stretches it
#                      over 2048 x 2048 picture pixels: a soft glow needs no more)
# seite1_front.dds     the book's leather cover with its title
set -e
raw="$1"
out="$2"
mkdir -p "$out"
dxt1="-define dds:compression=dxt1 -define dds:mipmaps=0"
i=1
for at in +0+0 +1024+0 +0+1024 +1024+1024; do
  convert -size 2048x2048 -depth 8 "rgb:$raw/backdrop.rgb" -crop "1024x1024$at" +repage $dxt1 "$out/menu_back0$i.dds"
  i=$((i + 1))
done
convert -size 512x512 -depth 8 "rgba:$raw/lightmap.rgba" -define dds:compression=dxt5 -define dds:mipmaps=0 \
        "$out/menu_lightmap01.dds"

# The cover: dark red leather, a gold frame, the title.
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
[ -f "$font" ] || font=DejaVu-Serif-Bold
convert -seed 7 -size 512x512 xc:'#5a1c10' -attenuate 0.5 +noise Gaussian -blur 0x1.5 \
        -fill none -stroke '#c8a050' -strokewidth 6 -draw 'rectangle 28,28 483,483' \
        -strokewidth 2 -draw 'rectangle 44,44 467,467' \
        -stroke none -fill '#d8b060' -font "$font" -pointsize 64 -gravity center -annotate +0-60 'Quenfold' \
        -pointsize 30 -annotate +0+40 '~ Menu ~' \
        -define dds:compression=dxt1 -define dds:mipmaps=4 "$out/seite1_front.dds"
