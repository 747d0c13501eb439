#!/bin/sh
# Textures of the demo's surface and light effects, made with ImageMagick from formulas
# (no random numbers, so every build makes the same pictures):
#   hall_floor_mask.png  greyscale mask of the hall's polished floor patch (white = mirror)
#   lightshaft.png       cross-section of the light falling through the hall's window
#   glass_noise.png      tileable ripple normals of the room's glass (RGB = xyz * 0.5 + 0.5)
set -e
out="$1"
mkdir -p "$out"

# A rounded patch that fades out towards its rim.
convert -size 256x256 xc:black -fill white -draw 'roundrectangle 40,40 215,215 48,48' -blur 0x14 \
        -colorspace Gray -depth 8 -define png:color-type=0 "$out/hall_floor_mask.png"

# A four-paned window: bright panes, dark muntins and frame, soft towards the rim.
convert -size 128x128 radial-gradient:'#fff6d8'-'#000000' \
        -fill black -draw 'rectangle 0,0 127,9' -draw 'rectangle 0,118 127,127' \
        -draw 'rectangle 0,0 9,127' -draw 'rectangle 118,0 127,127' \
        -draw 'rectangle 60,0 67,127' -draw 'rectangle 0,60 127,67' \
        -depth 8 -define png:color-type=2 "$out/lightshaft.png"

# Ripples: two crossing waves, periods dividing 128 so the texture tiles.
convert -size 128x128 xc:gray \
        -channel R -fx '0.5+0.45*sin(2*pi*(i/32+0.25*sin(2*pi*j/64)))' \
        -channel G -fx '0.5+0.45*cos(2*pi*(j/32+0.25*sin(2*pi*i/64)))' \
        -channel B -fx '0.75+0.25*sin(2*pi*(i+j)/64)' +channel \
        -depth 8 -define png:color-type=2 "$out/glass_noise.png"
