#!/usr/bin/env bash
# Picks three screenshots of a walkthrough run (tests/e2e/walkthrough.sh) for the README: the
# main menu's book, a room with the hero and a subtitle, a minigame; scales them to 640 pixels
# wide and writes them to docs/screenshots/.
# Usage: tools/readme-screenshots.sh [walkthrough folder, default build-gcc/walkthrough]
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
FROM=${1:-$ROOT/build-gcc/walkthrough}
TO="$ROOT/docs/screenshots"
[ -d "$FROM" ] || { echo "no walkthrough folder $FROM (run tests/e2e/walkthrough.sh first)"; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed"; exit 1; }
mkdir -p "$TO"
# pick OUT NAME...: the first shot whose name (after its number) is one of the names.
pick() {
    local out=$1 name shot
    shift
    for name in "$@"; do
        shot=$(ls "$FROM"/[0-9]*-"$name".png 2>/dev/null | head -n 1)
        if [ -n "$shot" ]; then
            # The window's 5:4 picture, 640 wide, as a palette PNG: small enough to keep in git.
            convert "$shot" -resize 640x -colors 256 -strip "PNG8:$TO/$out.png"
            echo "$TO/$out.png <- $(basename "$shot") ($(($(stat -c %s "$TO/$out.png") / 1024)) KB)"
            return 0
        fi
    done
    echo "none of the shots $* is in $FROM"
    exit 1
}
pick menu menu-book menu-open
pick room dialogue-subtitle
pick minigame doorlock credits
