#!/bin/sh
# Small textures of the chapter loading screen: the four backdrop quarters, the progress bar
# and the first chapter's illustration (transparent where the bar shows through).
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
