#!/bin/sh
# The hero's two lines on his painting in the studio, made with espeak-ng and sox into the game
# data's flat "sound" folder, named after their spoken-text assets (mono 16 bit at 22.05 kHz,
# as the lip-sync envelope expects).
set -e
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
speak() {
  espeak-ng -v en-gb -s 150 -w "$tmp/speech.wav" "$2"
  sox "$tmp/speech.wav" -r 22050 -c 1 -b 16 "$out/$1.wav"
}
speak spokentexts_hero_paint_win "A fine red band. The master would be proud."
speak spokentexts_hero_paint_lose "That is not what the sketch shows."
