#!/bin/sh
# Pictures of the cauldron game: the backdrop (2000 x 1500, cut into four 1024 x 1024
# quarters), the two light patches, the side panels, the liquid's textures and the shelf's
# ingredient icons. Made with ImageMagick.
set -e
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The kitchen of the wizards' school seen from above the cauldron: stone walls, a hearth
# glow, the cauldron's dark iron rim around where the liquid lies.
convert -size 2048x2048 gradient:'#3a3040'-'#14100c' \
        -fill '#241c18' -draw 'rectangle 0,1100 2047,2047' \
        -fill '#5a4a3a' -draw 'rectangle 1500,200 1900,700' \
        -fill '#2a2420' -draw 'ellipse 745,760 560,470 0,360' \
        -fill '#6a2a10' -draw 'ellipse 745,1260 300,60 0,360' \
        "$tmp/solid.png"
# The cauldron's opening is clear: the liquid, a 3D plane behind the picture, shows there.
convert "$tmp/solid.png" \( -size 2048x2048 xc:white -fill black -draw 'ellipse 745,760 480,390 0,360' \) \
        -alpha off -compose CopyOpacity -composite "$tmp/kitchen.png"
convert "$tmp/kitchen.png" -crop 1024x1024+0+0 +repage "$out/zaubererschule_detail_kochtopf_back01.png"
convert "$tmp/kitchen.png" -crop 1024x1024+1024+0 +repage "$out/zaubererschule_detail_kochtopf_back02.png"
convert "$tmp/kitchen.png" -crop 1024x1024+0+1024 +repage "$out/zaubererschule_detail_kochtopf_back03.png"
convert "$tmp/kitchen.png" -crop 1024x1024+1024+1024 +repage "$out/zaubererschule_detail_kochtopf_back04.png"

# Lights: soft white discs; the game tints the potion light with the liquid's colour.
convert -size 1024x1024 radial-gradient:'#ffffff'-'#000000' -alpha copy -fill white -colorize 100 \
        -define dds:compression=dxt5 -define dds:mipmaps=0 "$out/zaubererschule_detail_kochtopf_light_potion.dds"
convert -size 1024x1024 radial-gradient:'#ffb060'-'#000000' -alpha copy -fill '#ffb060' -colorize 100 \
        -define dds:compression=dxt5 -define dds:mipmaps=0 "$out/zaubererschule_detail_kochtopf_lightpatch.dds"

# Side panels: parchment on the right half of the texture (the panels show u 0.465 to 0.94).
convert -size 512x512 xc:'#2a2018' -fill '#d8c8a0' -draw 'rectangle 238,4 480,508' \
        -fill '#b8a880' -draw 'rectangle 238,4 480,20' "$out/kochtopf_spalte.png"
convert -size 512x512 xc:'#d8c8a0' -fill '#806040' -draw 'rectangle 20,20 460,280' "$out/kochtopf_endscreen.png"

# The liquid: a bright base, a swirl turned with the liquid, and the particles' pictures.
convert -size 256x256 xc:'#e0e0e0' "$out/mixture_base.png"
convert -size 256x256 xc:white -fill '#b0b0b0' -draw 'arc 28,28 228,228 0,120' -draw 'arc 28,28 228,228 180,300' \
        -swirl 180 "$out/mixture_swirl.png"
convert -size 64x64 radial-gradient:'#ffffff'-'#000000' -alpha copy -fill white -colorize 100 "$out/mixture_partikel.png"
convert -size 32x32 xc:none -fill '#ffffff80' -stroke white -draw 'circle 16,16 16,4' "$out/mixture_bubble.png"
convert -size 64x64 xc:none -fill none -stroke white -strokewidth 3 -draw 'circle 32,32 32,4' "$out/mixture_circle.png"
convert -size 64x64 xc:none -fill none -stroke '#ffffffa0' -strokewidth 2 -draw 'circle 32,32 32,10' "$out/mixture_ripple.png"
convert -size 64x64 radial-gradient:'#ffffff'-'#000000' -alpha copy -fill '#e8e8e8' -colorize 100 "$out/mixture_smoke.png"

# Ingredient icons, 64 x 64 with alpha: one shape and colour each.
icon() {
  convert -size 64x64 xc:none -fill "$2" -stroke black -strokewidth 2 -draw "$3" \
          -define dds:compression=none -define dds:mipmaps=0 "$out/icon_$1.dds"
}
icon items_geisterpilze '#c0c0ff' 'ellipse 32,24 24,14 180,360 rectangle 26,24 38,56'
icon items_schimmelschleim_extrakt '#60c040' 'rectangle 20,12 44,56'
icon items_schweissaxerln '#e0a060' 'circle 32,32 32,10'
icon items_hirschkaefergeweihpulver '#806040' 'polygon 10,56 32,8 54,56'
icon items_knochenwuermer '#f0f0d0' 'ellipse 32,32 26,8 0,360'
icon items_asthmatische_speckmaden '#f0c0a0' 'ellipse 32,32 12,22 0,360'
icon items_pfefferminze '#20c060' 'ellipse 32,32 14,26 0,360'
