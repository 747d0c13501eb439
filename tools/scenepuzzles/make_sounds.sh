#!/bin/sh
# The dance's sounds, made with sox: a short polka (oom-pah over 16 beats), the crash when the
# dance fails, and the clicks of a right and a wrong pair.
set -e
out="$1"
mkdir -p "$out"
sox -n -r 22050 -c 1 -b 16 "$out/mg_dance_oom.wav" synth 0.18 sine 110 fade 0 0.18 0.12 vol 0.6
sox -n -r 22050 -c 1 -b 16 "$out/mg_dance_pah.wav" synth 0.18 square 330 fade 0 0.18 0.12 vol 0.25
sox -n -r 22050 -c 1 -b 16 "$out/mg_dance_rest.wav" trim 0 0.07
set --
for i in 1 2 3 4 5 6 7 8; do
    set -- "$@" "$out/mg_dance_oom.wav" "$out/mg_dance_rest.wav" "$out/mg_dance_pah.wav" "$out/mg_dance_rest.wav"
done
sox "$@" -b 16 -e signed-integer "$out/mg_dance_polka.wav"
rm -f "$out/mg_dance_oom.wav" "$out/mg_dance_pah.wav" "$out/mg_dance_rest.wav"
sox -n -r 22050 -c 1 -b 16 "$out/mg_dance_crash.wav" synth 0.8 whitenoise fade 0 0.8 0.7 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$out/mg_dance_ok.wav" synth 0.08 sine 880 fade 0 0.08 0.05 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$out/mg_dance_fail.wav" synth 0.15 sawtooth 150 fade 0 0.15 0.1 vol 0.5
