#!/bin/sh
# Pictures of the sea chart (the scroll map), drawn with ImageMagick.
#   make_pictures.sh <minigame folder> <icon folder> <work folder>
# The chart is one 1536 x 1024 picture cut into 3 x 2 tiles of 512 x 512
# (scrollmap_chart_0.png .. _5.png, row by row). The route's places, which the map's click
# areas name in fractions of their tile: the harbour (tile 0 at 0.3 0.55), the bridge (tile 0
# at 0.8 0.75) and the tower (tile 4 at 0.15 0.35). Also the route's marker and the chart's
# inventory icon (64 x 64, uncompressed DDS).
set -e
out="$1"
icons="$2"
work="$3"
mkdir -p "$out" "$icons" "$work"

convert -size 1536x1024 xc:'#3f6f9a' \
        -fill '#c9b27a' -stroke '#8a6f3a' -strokewidth 6 \
        -draw 'polygon 0,0 620,0 700,140 560,330 470,470 520,700 760,820 980,760 1180,900 1536,860 1536,1024 0,1024' \
        -draw 'polygon 1000,0 1536,0 1536,420 1300,360 1120,220' \
        -stroke none -fill '#7f9a52' \
        -draw 'ellipse 260,700 160,110 0,360' -draw 'ellipse 1330,170 120,80 0,360' -draw 'ellipse 700,900 140,60 0,360' \
        -fill '#3f6f9a' -draw 'polygon 120,250 260,230 300,330 180,360' \
        -stroke '#3f6f9a' -strokewidth 26 -fill none -draw 'polyline 330,0 380,150 420,300 410,384 330,560 250,1024' \
        -stroke '#6b4a22' -strokewidth 10 -draw 'line 370,384 450,384' \
        -stroke '#2a2a2a' -strokewidth 4 -fill '#a05a2c' -draw 'rectangle 140,262 168,302' \
        -fill '#8c8c8c' -draw 'rectangle 574,660 604,722' -fill '#5a5a5a' -draw 'polygon 570,660 589,632 608,660' \
        -stroke '#1e2a38' -strokewidth 2 -fill none -draw 'circle 1400,900 1400,830' \
        -draw 'line 1400,820 1400,980' -draw 'line 1320,900 1480,900' \
        -depth 8 "$work/chart.png"
convert "$work/chart.png" -crop 512x512 +repage -depth 8 "$out/scrollmap_chart_%d.png"

convert -size 64x64 xc:none -fill '#b01818' -stroke '#ffffff' -strokewidth 4 \
        -draw 'circle 32,32 32,6' -fill '#ffffff' -stroke none -draw 'circle 32,32 32,24' \
        -depth 8 "$out/scrollmap_marker.png"

convert -size 64x64 xc:none -fill '#d8c690' -stroke '#6b5222' -strokewidth 3 \
        -draw 'roundrectangle 6,10 58,54 4,4' -stroke '#3f6f9a' -strokewidth 3 \
        -draw 'line 14,20 30,30' -draw 'line 30,30 48,44' -fill '#b01818' -stroke none \
        -draw 'circle 48,44 48,40' -define dds:compression=none "$icons/icon_items_chart.dds"
