#!/usr/bin/env bash
# Makes the game's sounds in content/sounds/: spoken instruction cues and
# voice-overs with espeak-ng, the horn, hit, coin, engine loop and menu music
# with sox. Every file is mono, 16-bit, 22050 Hz. The output is the same on
# every run (sox's repeatable mode seeds its noise and dither), so the files
# are committed and the build needs no generation step; run this again only
# after changing a line below.
set -euo pipefail
cd "$(dirname "$0")/.."
out=content/sounds
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done

format=(-R -D -c 1 -r 22050 -b 16 -e signed-integer)

# speak NAME TEXT: a short spoken line, trimmed of silence and normalised.
speak() {
  espeak-ng -v en-us -s 165 -p 45 -w "$tmp/$1.wav" "$2"
  sox -R "$tmp/$1.wav" "${format[@]}" "$out/$1.wav" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse norm -1
}

# Instruction cues: four for the small truck, four for the big truck.
speak small_1 "Follow the arrows and reach the finish before time runs out."
speak small_2 "Carry the cargo carefully. Do not drop it on the road."
speak small_3 "Stop at the fuel station on your way."
speak small_4 "Deliver the load and park at the finish."
speak big_1 "Hitch the trailer and follow the route."
speak big_2 "Back up slowly to the trailer, then drive to the finish."
speak big_3 "Pick up the oil tanker and take it to the pump."
speak big_4 "Refuel at the station and deliver the tanker."

# Voice-overs, in the order the voice player holds them.
speak left "Turn left."
speak right "Turn right."
speak straight "Go straight."
speak letsgo "Let's go!"
speak pick "Pick it up."
speak drop "Drop it here."

# Horn: two detuned square tones, a little over half a second.
sox -R -n "${format[@]}" "$out/horn.wav" synth 0.6 square 370 square 466 remix - gain -12 fade 0.02 0.6 0.08 norm -3

# Hit: a short burst of brown noise through a low-pass, fading fast.
sox -R -n "${format[@]}" "$out/hit.wav" synth 0.25 brownnoise lowpass 900 fade 0 0.25 0.2 norm -2

# Coin: two bright sine notes one after the other.
sox -R -n "${format[@]}" "$tmp/coin_a.wav" synth 0.08 sine 988 fade 0 0.08 0.02
sox -R -n "${format[@]}" "$tmp/coin_b.wav" synth 0.22 sine 1319 fade 0 0.22 0.18
sox -R "$tmp/coin_a.wav" "$tmp/coin_b.wav" "${format[@]}" "$out/coin.wav" norm -3

# Brake: a short hiss of air, pink noise through a high-pass, fading out.
sox -R -n "${format[@]}" "$out/brake.wav" synth 0.7 pinknoise highpass 2500 fade 0.02 0.7 0.5 norm -8

# Engine: a low sawtooth rumble with tremolo, exactly one second so it loops.
sox -R -n "${format[@]}" "$out/engine.wav" synth 1.0 sawtooth 55 sawtooth 82.5 remix - lowpass 400 tremolo 12 40 norm -6

# Menu music: a calm eight-bar arpeggio, looped by the menu's player.
notes=(262 330 392 523 220 277 330 440 175 220 262 349 196 247 294 392)
parts=()
for i in "${!notes[@]}"; do
  sox -R -n "${format[@]}" "$tmp/note_$i.wav" synth 0.5 pluck "${notes[$i]}" fade 0 0.5 0.3
  parts+=("$tmp/note_$i.wav")
done
sox -R "${parts[@]}" "${format[@]}" "$out/menu_music.wav" norm -6

echo "make_sounds: wrote $(ls "$out" | wc -l) files, $(du -sh "$out" | cut -f1) in $out"
