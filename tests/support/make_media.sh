#!/bin/sh
# Generates the short media files the tests play. Idempotent.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
[ -f .done ] && exit 0
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
# One-second tones, distinct pitches so each file is its own.
for i in 1 2 3; do
    sox -n -r 44100 -c 2 "tone$i.wav" synth 1 sine $((300 + 100 * i))
done
ff -f lavfi -i "sine=frequency=440:duration=2" -c:a libmp3lame -b:a 64k \
   -metadata title="Prueba de Tono" -metadata artist="Orquesta Local" tagged.mp3
ff -f lavfi -i "sine=frequency=523:duration=1" -c:a libmp3lame -b:a 64k untagged.mp3
ff -f lavfi -i "sine=frequency=600:duration=20" -c:a libmp3lame -b:a 64k long.mp3
# A colourful video with sound, long enough to be seen playing.
ff -f lavfi -i "testsrc2=size=640x360:rate=25:duration=30" \
   -f lavfi -i "sine=frequency=330:duration=30" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest video.mp4
touch .done
