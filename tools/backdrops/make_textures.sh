#!/bin/sh
# Backdrop picture and patch textures of the first scene ("startroom"): the room itself,
# a window (plain patch), a fire frame sheet (4 x 2 frames of 64 x 64 with a 2-pixel border),
# a candle flame spread over two textures of two frames each, and a warm light.
set -e
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The room, 400 x 300: wall, floor, a hearth on the left and a window frame on the right.
convert -size 400x300 gradient:'#4a3a2a'-'#2a2018' \
        -fill '#3b2a1c' -draw 'rectangle 0,210 399,299' \
        -fill '#6b5a4a' -draw 'rectangle 40,120 150,215' \
        -fill '#1a1008' -draw 'rectangle 60,150 130,215' \
        -fill '#2a1e12' -draw 'rectangle 250,50 350,150' \
        "$out/startroom_bg.png"

# The window's glass with a moon, 96 x 96 (the patch shows 92 x 92 of it).
convert -size 96x96 gradient:'#20305a'-'#5070a0' \
        -fill '#e8e0c0' -draw 'circle 66,28 66,16' \
        -fill '#2a1e12' -draw 'rectangle 46,0 49,95' -draw 'rectangle 0,46 95,49' \
        "$out/startroom_window.png"

# Fire: eight flames of growing and shrinking height, each inside its own bordered cell.
i=0
for h in 20 28 36 44 40 32 24 30; do
  top=$((60 - h))
  convert -size 64x64 xc:'#1a1008' \
          -fill '#c04010' -draw "ellipse 32,52 16,$((h / 2 + 4)) 0,360" \
          -fill '#f0a020' -draw "ellipse 32,54 9,$((h / 3 + 2)) 0,360" \
          -fill '#1a1008' -draw "rectangle 0,0 63,$((top - 6))" \
          -bordercolor '#000000' -shave 2x2 -border 2x2 "$tmp/fire$i.png"
  i=$((i + 1))
done
convert \( "$tmp/fire0.png" "$tmp/fire1.png" "$tmp/fire2.png" "$tmp/fire3.png" +append \) \
        \( "$tmp/fire4.png" "$tmp/fire5.png" "$tmp/fire6.png" "$tmp/fire7.png" +append \) \
        -append "$out/startroom_fire.png"

# Candle flame: four frames, two per texture, side by side on 64 x 32 textures.
for t in 0 1; do
  for f in 0 1; do
    n=$((t * 2 + f))
    convert -size 32x32 xc:none -fill '#ffd060' -draw "ellipse $((14 + n)),18 5,$((9 + n)) 0,360" \
            -bordercolor none -shave 2x2 -border 2x2 "$tmp/candle$n.png"
  done
  convert "$tmp/candle$((t * 2)).png" "$tmp/candle$((t * 2 + 1)).png" +append "$out/startroom_candle$t.png"
done

# The hearth's light: a soft warm disc.
convert -size 128x128 radial-gradient:'#ffb060'-'#000000' "$out/startroom_light.png"
