#!/bin/sh
# Makes the demo game's sound files: menu music (Ogg, streamed), a tavern ambience in
# four parts, a water drop, interface clicks and a page turn, effects, footsteps and the spoken lines of chapters 1 and 2.
# Usage: make_sounds.sh <output folder>   (the game data's "sound" folder)
set -e
OUT="$1"
[ -n "$OUT" ] || { echo "usage: $0 <output folder>" >&2; exit 1; }
# One flat folder: the game adds it to its resource group without sub-folders.
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
S="sox -q -V1"

# Menu music: a slow plucked A-minor tune over a soft pad, about eight seconds, so the
# stream needs refilling while it plays.
i=0
for f in 220 261.63 329.63 261.63 293.66 349.23 329.63 246.94 220 261.63 329.63 440; do
  i=$((i + 1))
  $S -n -r 44100 -c 2 "$TMP/n$(printf %02d $i).wav" synth 0.66 pluck $f gain -8
done
$S "$TMP"/n*.wav "$TMP/melody.wav"
$S -n -r 44100 -c 2 "$TMP/pad.wav" synth 7.92 sine 110 sine 164.81 gain -22 fade q 1 7.92 1.5
$S -m "$TMP/melody.wav" "$TMP/pad.wav" -C 3 "$OUT/artefaktthema.ogg" reverb 40 fade q 0.05 -0 0.8

# Tavern ambience: an intro swelling up, two loop parts, an outro dying away.
$S -n -r 22050 -c 1 -b 16 "$OUT/tavern_intro.wav" synth 1.0 brownnoise gain -18 lowpass 900 fade q 1.0 -0 0
$S -n -r 22050 -c 1 -b 16 "$OUT/tavern_loop_a.wav" synth 2.0 brownnoise gain -18 lowpass 900
$S -n -r 22050 -c 1 -b 16 "$OUT/tavern_loop_b.wav" synth 2.0 pinknoise gain -24 lowpass 700 tremolo 3 30
$S -n -r 22050 -c 1 -b 16 "$OUT/tavern_outro.wav" synth 1.5 brownnoise gain -18 lowpass 900 fade q 0 -0 1.5

# A single water drop: a short falling "plink" with a faint echo, for a room's ambience.
$S -n -r 22050 -c 1 -b 16 "$OUT/ambience_drip.wav" synth 0.5 sine 1500-650 gain -14 fade q 0.002 -0 0.45 \
  echo 0.8 0.7 120 0.25

# Interface clicks and effects.
$S -n -r 22050 -c 1 -b 16 "$OUT/klick_ok.wav" synth 0.06 square 1200 gain -14 fade q 0.005 -0 0.04
$S -n -r 22050 -c 1 -b 16 "$OUT/klick_back.wav" synth 0.06 square 700 gain -14 fade q 0.005 -0 0.04
# A click that meets no menu entry: a low, dull double knock.
$S -n -r 22050 -c 1 -b 16 "$TMP/knock.wav" synth 0.05 square 180 gain -14 lowpass 1200 fade q 0.003 -0 0.04
$S "$TMP/knock.wav" "$TMP/knock.wav" "$OUT/klick_fail.wav" pad 0 0.02
# A page turning: filtered noise swelling and falling away, with the paper's flutter.
$S -n -r 22050 -c 1 -b 16 "$OUT/blaettern_01.wav" synth 0.7 pinknoise gain -16 highpass 900 lowpass 6500 \
  tremolo 22 45 fade q 0.25 -0 0.35
$S -n -r 22050 -c 1 -b 16 "$OUT/door_open.wav" synth 0.8 brownnoise sine 90-60 gain -10 lowpass 1200 fade q 0.05 -0 0.4
$S -n -r 22050 -c 1 -b 16 "$OUT/pickup.wav" synth 0.25 sine 600-1200 gain -12 fade q 0.01 -0 0.1
$S -n -r 22050 -c 1 -b 16 "$OUT/candle.wav" synth 1.5 pinknoise gain -30 lowpass 3000 tremolo 9 80
$S -n -r 22050 -c 1 -b 16 "$OUT/wood_1.wav" synth 0.12 brownnoise gain -8 lowpass 500 fade q 0.002 -0 0.1
$S -n -r 22050 -c 1 -b 16 "$OUT/wood_2.wav" synth 0.12 brownnoise gain -9 lowpass 420 fade q 0.002 -0 0.1
$S -n -r 22050 -c 1 -b 16 "$OUT/stone_1.wav" synth 0.09 whitenoise gain -12 highpass 900 lowpass 4000 fade q 0.001 -0 0.07

# Spoken lines, named after their spoken-text assets.
speak() {
  espeak-ng -v "$1" -s 150 -w "$TMP/speech.wav" "$3"
  # Mono 16 bit at 22.05 kHz, as the lip-sync envelope expects.
  $S "$TMP/speech.wav" -r 22050 -c 1 -b 16 "$OUT/$2.wav"
}
speak en-gb spokentexts_hero_hello "Hello there!"
speak en-gb spokentexts_hero_door "It will not open without a key."
speak en-gb+m3 spokentexts_innkeeper_room "All full, I am afraid."
speak en-gb+m3 spokentexts_innkeeper_rumours "They say the door upstairs has not been opened in years."
speak en-gb+m3 spokentexts_innkeeper_key "A key like that? Try the door in the start room."
speak en-gb spokentexts_hero_room "Do you have a room for the night?"
speak en-gb spokentexts_hero_rumours "Heard any rumours?"
speak en-gb spokentexts_hero_key "What about the old key?"
speak en-gb spokentexts_hero_bye "I have to go."
speak en-gb+m3 spokentexts_innkeeper_bye "Safe travels, stranger."
# Chapter 2: the hero makes a light in the cellar.
speak en-gb spokentexts_hero_tinderbox "Flint and tinder: now I can strike a light."
speak en-gb spokentexts_hero_lantern_lit "There, the lantern burns."
