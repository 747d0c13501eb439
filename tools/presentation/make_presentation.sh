#!/bin/sh
# The pictures and the music of the presentation screens and tools: the credits' text and
# backgrounds, the task list's sheet and check mark with its inventory icon, the asset viewer's
# chessboard and light marker, and the credits music. Drawn with ImageMagick, played with sox.
# Argument: the bundle's game data folder.
set -e
data="$1"
shots="$data/screensaver"
common="$data/common"

test="$data/Test"
sound="$data/sound"
mkdir -p "$shots" "$common" "$test" "$sound"
font=DejaVu-Sans
bold=DejaVu-Sans-Bold

# The credits text: white lines on a transparent 512 x 2048 texture, with empty space above
# and below so the roll starts and ends on an empty column.
convert -size 512x2048 xc:none -fill white -gravity north \
    -font "$bold" -pointsize 44 -annotate +0+620 'Quenfold' \
    -font "$font" -pointsize 26 -annotate +0+690 'A demo of the Ruvo engine' \
    -font "$bold" -pointsize 30 -annotate +0+800 'Story and script' \
    -font "$font" -pointsize 26 -annotate +0+845 'The Quenfold team' \
    -font "$bold" -pointsize 30 -annotate +0+930 'Pictures' \
    -font "$font" -pointsize 26 -annotate +0+975 'Made by the build, line by line' \
    -font "$bold" -pointsize 30 -annotate +0+1060 'Music' \
    -font "$font" -pointsize 26 -annotate +0+1105 'A few sine waves and sox' \
    -font "$bold" -pointsize 30 -annotate +0+1190 'Engine' \
    -font "$font" -pointsize 26 -annotate +0+1235 'OGRE, OpenAL, Lua, Theora' \
    -font "$bold" -pointsize 36 -annotate +0+1360 'Thank you for playing' \
    -depth 8 "$shots/credits_text.png"

# Two backgrounds, dark enough for the text: a dusk over hills and a night with stars.
convert -size 640x400 gradient:'#3a2440'-'#120a18' \
    -fill '#24152a' -draw 'polygon 0,400 0,300 200,240 380,320 640,260 640,400' \
    -depth 8 "$shots/credits_dusk.png"
convert -size 640x400 gradient:'#0c1430'-'#03060f' \
    -fill '#d8d8c0' -draw 'circle 80,60 82,60' -draw 'circle 300,40 302,40' -draw 'circle 520,90 522,90' \
    -draw 'circle 420,150 421,150' -draw 'circle 160,170 161,170' \
    -depth 8 "$shots/credits_night.png"

# The task list: a parchment sheet (384 x 512 in a 512 x 512 texture) with three boxes, and a
# red check mark (48 x 48 in a 64 x 64 texture).
convert -size 384x512 xc:'#e9dcb6' -fill none -stroke '#7a6040' -strokewidth 3 -draw 'rectangle 6,6 377,505' \
    -stroke none -fill '#4a3420' -font "$bold" -pointsize 30 -annotate +40+70 'Things to do' \
    -font "$font" -pointsize 22 \
    -annotate +100+168 'Open the old door' -annotate +100+268 'Swing the hall gate' \
    -annotate +100+368 'Bid the innkeeper goodbye' \
    -fill none -stroke '#4a3420' -strokewidth 3 \
    -draw 'rectangle 40,140 76,176' -draw 'rectangle 40,240 76,276' -draw 'rectangle 40,340 76,376' \
    -background none -extent 512x512 -depth 8 "$shots/recipe_sheet.png"
convert -size 48x48 xc:none -fill none -stroke '#b01810' -strokewidth 7 \
    -draw 'polyline 6,26 18,40 42,6' -background none -extent 64x64 -depth 8 "$shots/recipe_check.png"
convert -size 64x64 xc:none -fill '#e9dcb6' -stroke '#7a6040' -strokewidth 2 -draw 'rectangle 14,6 50,58' \
    -stroke '#4a3420' -strokewidth 2 -draw 'line 20,18 44,18' -draw 'line 20,30 44,30' -draw 'line 20,42 40,42' \
    -define dds:compression=none -depth 8 "$common/icon_items_tasklist.dds"

# The asset viewer: the chessboard its textures are judged on and the light's marker.
convert -size 256x256 pattern:checkerboard -depth 8 "$test/chess.PNG"
convert -size 64x64 xc:none -fill '#fff4a0' -draw 'circle 32,32 32,6' -depth 8 "$test/light.png"

# The credits music: a slow melody over a held chord, 40 seconds.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
S="sox -q -V1"
$S -n -r 44100 -c 2 "$tmp/pad.wav" synth 40 sine 110 sine 165 vol 0.2
$S -n -r 44100 -c 2 "$tmp/n1.wav" synth 2.5 pluck 440 fade 0 2.5 2
$S -n -r 44100 -c 2 "$tmp/n2.wav" synth 2.5 pluck 494 fade 0 2.5 2
$S -n -r 44100 -c 2 "$tmp/n3.wav" synth 2.5 pluck 392 fade 0 2.5 2
$S -n -r 44100 -c 2 "$tmp/n4.wav" synth 2.5 pluck 330 fade 0 2.5 2
$S "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/n4.wav" "$tmp/phrase.wav"
$S "$tmp/phrase.wav" "$tmp/melody.wav" repeat 3
$S -m "$tmp/melody.wav" "$tmp/pad.wav" -C 3 "$sound/credits_music.ogg" reverb 30 fade q 1 40 3
