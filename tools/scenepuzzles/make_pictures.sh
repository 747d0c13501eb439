#!/bin/sh
# Pictures of the lockpick and the dance, drawn with ImageMagick.
#   make_pictures.sh <lockpick folder> <dance folder>
# Lockpick (a GAMEDATA folder): the lock (512 x 384), the tumbler strip (two 24 x 192 tumblers
# 32 pixels apart; their holes lie where the lock's data puts them) and the pick.
# Dance: the scrolling floor and the four arrows in a 2 x 2 sheet in the dance's own folder
# "MGDance"; the panels above and below and the fault marker, which its overlay shows, with
# the lock's pictures.
set -e
lock="$1"
dance="$2"
mkdir -p "$lock" "$dance"

convert -size 512x384 gradient:'#8a6b2e'-'#4a3512' \
        -fill '#2a1d0a' -draw 'roundrectangle 16,16 496,368 24,24' \
        -fill '#6b5222' -draw 'roundrectangle 28,28 484,356 18,18' \
        -fill '#140d04' -draw 'rectangle 0,182 512,202' \
        -fill '#000000' -draw 'circle 20,192 20,178' \
        -depth 8 "$lock/mg_lock_body.png"
# Tumblers are half the lock's 384 pixels high; tumbler 0's hole is centred 96 px from its
# top and 58 px high, tumbler 1's is centred 134 px from its top.
convert -size 64x256 xc:none \
        -fill '#c8c8d0' -draw 'rectangle 0,0 23,191' -fill '#20242c' -draw 'rectangle 4,67 19,125' \
        -fill '#c8c8d0' -draw 'rectangle 32,0 55,191' -fill '#20242c' -draw 'rectangle 36,105 51,163' \
        -depth 8 "$lock/mg_lock_pins.png"
convert -size 256x32 xc:none -fill '#d8dce4' -draw 'rectangle 0,12 230,19' \
        -fill '#a0a4b0' -draw 'polygon 230,10 255,16 230,22' -depth 8 "$lock/mg_lock_pick.png"

convert -size 256x256 xc:'#3a1f4a' -fill '#51306a' \
        -draw 'rectangle 0,0 255,31' -draw 'rectangle 0,64 255,95' -draw 'rectangle 0,128 255,159' \
        -draw 'rectangle 0,192 255,223' -depth 8 "$dance/mg_dance_floor.png"
# Arrows pointing left (top left), right (top right), up (bottom left), down (bottom right).
convert -size 256x256 xc:none -fill white -stroke '#202020' -strokewidth 4 \
        -draw 'polygon 16,64 64,16 64,44 112,44 112,84 64,84 64,112' \
        -draw 'polygon 240,64 192,16 192,44 144,44 144,84 192,84 192,112' \
        -draw 'polygon 64,144 16,192 44,192 44,240 84,240 84,192 112,192' \
        -draw 'polygon 192,240 144,192 172,192 172,144 212,144 212,192 240,192' \
        -depth 8 "$dance/mg_dance_arrows.png"
convert -size 128x32 gradient:'#e0c060'-'#806020' -depth 8 "$lock/mg_dance_bar.png"
convert -size 64x64 xc:none -stroke '#e02020' -strokewidth 10 \
        -draw 'line 8,8 56,56' -draw 'line 56,8 8,56' -depth 8 "$lock/mg_dance_fault.png"
