#!/bin/sh
# Makes the README's screenshot: the real program playing a generated video
# under Xvfb. Usage: scripts/screenshot.sh BUILD_DIR OUTPUT.png
set -eu
cd "$(dirname "$0")/.."
build=$1
out=$2
media="$build/test-data/media"
tests/support/make_media.sh "$media" >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/shot.sh" <<SHOT
set -eu
export HOME="$tmp" ORVANE_SERVER_BASE=https://127.0.0.1:9
"$build/orvane-media-player" "$media/video.mp4" "$media/tagged.mp3" "$media/tone1.wav" \
    "$media/tone2.wav" "$media/long.mp3" >/dev/null 2>&1 &
. "$PWD/scripts/shoot_window.sh"
shoot_window \$! '^Orvane Media Player - video.mp4\$' "$out" 4
SHOT
tests/support/with-xvfb tests/support/netns-run sh "$tmp/shot.sh"
echo "wrote $out"
