#!/bin/sh
# Sounds of the cauldron game: boiling water, the hiss and splash of an ingredient, the
# stirring, and the seven spoken instructions. Made with sox and espeak-ng into the game
# data's flat "sound" folder.
set -e
out="$1"
mkdir -p "$out"
sox -n -r 22050 -b 16 -e signed-integer -c 1 "$out/kochen_wasser.wav" synth 6 brownnoise tremolo 7 60 vol 0.4 fade 0.2 6 0.2
sox -n -r 22050 -b 16 -e signed-integer -c 1 "$out/kochen_zischen.wav" synth 0.8 whitenoise vol 0.2 highpass 3000 fade 0.05 0.8 0.5
sox -n -r 22050 -b 16 -e signed-integer -c 1 "$out/kochen_zutat.wav" synth 0.4 sine 90:40 vol 0.7 fade 0 0.4 0.3
sox -n -r 22050 -b 16 -e signed-integer -c 1 "$out/kochen_umruehren.wav" synth 2 pinknoise bandpass 600 300 tremolo 3 80 vol 0.4 fade 0.1 2 0.3
i=1
for line in \
  "Step one. Drop the ghost mushrooms in and stir them round." \
  "Step two. Let it calm, then add the mould slime extract and stir the other way." \
  "Step three. Now the sweat cheese. Wait for it to turn red, then stir hard." \
  "Step four. Add the stag beetle horn powder and watch the colours. The bone worms go in at the last blue." \
  "Step five. The asthmatic bacon maggots. Then stir clockwise, back, and clockwise again." \
  "Step six. Peppermint, and stir it in." \
  "Step seven. It is done. Click the potion."; do
  espeak-ng -v en -s 170 -w "$out/spokentexts__tseq_anleitung___schritt_${i}_st_1.wav" "$line"
  i=$((i + 1))
done
