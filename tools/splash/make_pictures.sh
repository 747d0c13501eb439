#!/bin/sh
# The splash screens' pictures: 512 x 384 pictures in the top left of 512 x 512 textures (the
# rest stays transparent), drawn with ImageMagick.
set -e
out="$1"
mkdir -p "$out"
picture() {
    # picture NAME TOP BOTTOM DRAW...: a gradient from TOP to BOTTOM with shapes drawn on it.
    name=$1 top=$2 bottom=$3
    shift 3
    convert -size 512x384 gradient:"$top"-"$bottom" "$@" \
            -background none -extent 512x512 -depth 8 "$out/$name"
}
# The studio: a low sun behind two hills.
picture splash_studio.png '#f3c46b' '#a34a1c' \
        -fill '#ffe9a8' -draw 'circle 256,210 256,150' \
        -fill '#3b2a1a' -draw 'polygon 0,384 0,260 140,200 300,300 512,220 512,384' \
        -fill '#5a3d22' -draw 'polygon 0,384 120,320 260,340 420,300 512,330 512,384'
# The engine: an open book on a dark blue ground.
picture splash_engine.png '#1d2a4a' '#0b1020' \
        -fill '#e8dcc0' -draw 'polygon 96,120 256,150 256,300 96,270' \
        -fill '#d8caa8' -draw 'polygon 256,150 416,120 416,270 256,300' \
        -stroke '#7a6a50' -strokewidth 3 -draw 'line 256,150 256,300'
# The farewell: a moon over the night sea.
picture splash_farewell.png '#0e1633' '#27345e' \
        -fill '#f4f1d6' -draw 'circle 360,110 360,70' \
        -fill '#0a1024' -draw 'rectangle 0,280 512,384' \
        -fill '#c9c6a8' -draw 'rectangle 330,290 390,294' -draw 'rectangle 340,310 380,313'
