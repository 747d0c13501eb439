#!/bin/sh
# Small textures of the chapter loading screen: the four backdrop quarters, the progress bar
# and the chapters' illustrations (transparent where the bar shows through).
set -e
out="$1"
mkdir -p "$out"
convert -size 16x16 gradient:'#2e2213'-'#5a4527' "$out/loadingscreen_bg1.png"
convert -size 16x16 gradient:'#2e2213'-'#5a4527' -flop "$out/loadingscreen_bg2.png"
convert -size 16x16 gradient:'#5a4527'-'#2e2213' "$out/loadingscreen_bg3.png"
convert -size 16x16 gradient:'#5a4527'-'#2e2213' -flop "$out/loadingscreen_bg4.png"
convert -size 8x64 gradient:'#c89b3c'-'#7a4f12' -rotate 90 "$out/loadingscreen_bar.png"
convert -size 64x64 xc:none -fill '#d9c49a' -draw 'roundrectangle 4,4 59,46 6,6' \
        -fill '#6b4a22' -draw 'polygon 14,40 24,16 32,28 40,12 50,40' \
        -fill '#e0a030' -draw 'circle 46,14 46,9' "$out/chapter1_illu.png"
convert -size 64x64 xc:none -fill '#3a3026' -draw 'roundrectangle 4,4 59,46 6,6' \
        -fill '#7a5a32' -draw 'roundrectangle 12,20 30,44 4,4' \
        -fill '#f0c050' -draw 'circle 44,24 44,18' "$out/chapter2_illu.png"
