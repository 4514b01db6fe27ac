#!/usr/bin/env bash
# Builds sfx.dat, the sound effects pack: announcements spoken by espeak-ng, effects
# synthesised with sox, all encoded as MP3 by lame (22050 Hz mono), packed by zumvo-pack.
#
# usage: make_effects.sh OUT.dat WORK_DIR ZUMVO_PACK ESPEAK_NG SOX LAME
set -euo pipefail

out=$1 work=$2 pack=$3 espeak=$4 sox=$5 lame=$6
rate=22050

rm -rf "$work"
mkdir -p "$work"
cd "$work"

# sox with our common format: 22050 Hz, mono, 16 bits; no chatter.
sx() { "$sox" -q -V1 "$@"; }
gen() { local f=$1; shift; sx -n -r $rate -c 1 -b 16 "$f" "$@"; }

# An announcement: the text at the announcer's pitch and pace, a little room around it.
say() {
  local name=$1 text=$2
  "$espeak" -v en-us+m3 -s 145 -p 38 -a 180 -w "$name.voice.wav" "$text"
  sx "$name.voice.wav" -r $rate -c 1 -b 16 "$name.wav" \
     highpass 90 equalizer 3000 1q 3 pad 0 0.35 reverb 25 50 60 norm -1.5
}

say intro_voice "Welcome to Zumvo!"
say final_round "Final round!"
say LookWhoMovesUpTheRanks "Look who moves up the ranks!"
say WeHaveATokenWinner "We have a Token winner!"

# bling1: two bell strikes, E6 then B6, each with its inharmonic partial, ringing out.
# A short rounded onset (fade h), then a ring that dies away (fade l).
strike() { gen "$1" synth "$2" sine "$3" fade h 0.006 fade l 0 "$2" "$2" vol "$4" pad "$5"; }
strike b1.wav 0.9 1318.5 0.55 0
strike b2.wav 0.4 3639 0.14 0
strike b3.wav 1.1 1975.5 0.5 0.12
strike b4.wav 0.4 5452 0.1 0.12
sx -m b1.wav b2.wav b3.wav b4.wav -b 16 bling1.wav reverb 20 50 40 norm -3 fade 0 1.25 0.1

# clock3: five seconds of tick-tock, two strokes a second, from a small wooden clock.
gen tick.wav synth 0.03 sine 2400 synth 0.03 sine amod 3350 fade l 0 0.03 0.028 \
    highpass 600 pad 0 0.47
gen tock.wav synth 0.035 sine 1700 synth 0.035 sine amod 2450 fade l 0 0.035 0.033 \
    highpass 400 pad 0 0.465
sx tick.wav tock.wav tick.wav tock.wav tick.wav tock.wav tick.wav tock.wav tick.wav tock.wav \
   -b 16 clock3.wav norm -4

# chfx1: a soft whoosh with a rising shimmer, as the picture comes in.
gen w1.wav synth 0.7 pinknoise band 1400 1200 fade h 0.3 0.7 0.4 vol 0.8
gen w2.wav synth 0.6 sine 700/2800 fade h 0.25 0.6 0.3 tremolo 18 60 vol 0.25 pad 0.05
sx -m w1.wav w2.wav -b 16 chfx1.wav reverb 30 50 50 norm -4 fade 0 0.85 0.1

# gasp: a crowd catching its breath, a quick rising "hhah".
gen g1.wav synth 0.5 pinknoise band 1800 900 fade h 0.12 0.5 0.3
gen g2.wav synth 0.5 pinknoise band 1100 500 fade h 0.1 0.5 0.35 pad 0.03
gen g3.wav synth 0.45 pinknoise band 2600 800 fade h 0.14 0.45 0.25 vol 0.6 pad 0.05
sx -m g1.wav g2.wav g3.wav -b 16 gasp.wav bend 0,300,0.35 reverb 30 50 60 norm -4 \
   fade 0 0.75 0.15

# clap3: applause, many pairs of hands out of step with each other.
layer=0
for r in 7.3 8.9 10.7 12.1 13.9 9.6; do
  layer=$((layer + 1))
  centre=$((1500 + layer * 150))
  gen "c$layer.wav" synth 2.6 whitenoise band $centre 1300 tremolo "$r" 100 \
      pad "0.0$layer"
done
sx -m c1.wav c2.wav c3.wav c4.wav c5.wav c6.wav -b 16 clap3.wav \
   highpass 500 reverb 40 50 80 fade q 0.15 2.6 0.9 norm -4

# boo2: a crowd booing, several voices drawing out "boo" at different pitches.
i=0
for voice in "m1 18 70" "m3 30 62" "m2 42 75" "m7 24 58" "m4 36 66"; do
  set -- $voice
  i=$((i + 1))
  "$espeak" -v "en-us+$1" -p "$2" -s "$3" -a 150 -w "o$i.raw.wav" "[[b'u::::]]"
  sx "o$i.raw.wav" -r $rate -c 1 -b 16 "o$i.wav" pad "0.0$((i * 2))"
done
sx -m o1.wav o2.wav o3.wav o4.wav o5.wav -b 16 boo2.wav \
   lowpass 1800 pad 0 0.3 reverb 50 50 80 norm -3

names=(intro_voice bling1 final_round clock3 chfx1 LookWhoMovesUpTheRanks gasp
       WeHaveATokenWinner clap3 boo2)
files=()
for n in "${names[@]}"; do
  "$lame" --quiet -m m -b 64 "$n.wav" "$n.mp3"
  files+=("$n.mp3")
done

mkdir -p "$(dirname "$out")"
"$pack" create "$out" "${files[@]}" >/dev/null
