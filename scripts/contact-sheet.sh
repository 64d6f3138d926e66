#!/usr/bin/env bash
# A contact sheet of a game's models: every *.qmo of GAME_DIR drawn by qmotool render
# as the viewer draws it, labelled with its file name, tiled into one PNG (ImageMagick's
# montage). Options after SIZE go to qmotool render (--background, --starting-mat, ...).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: contact-sheet.sh GAME_DIR SHEET.png [SIZE [qmotool render options...]]" >&2
  exit 2
fi
game=$1 sheet=$2 size=${3:-160}
shift $(( $# < 3 ? $# : 3 ))
qmotool=${QMOTOOL:-qmotool}
command -v montage >/dev/null || { echo "contact-sheet.sh: montage (ImageMagick) is needed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shopt -s nullglob nocaseglob
drawn=0
for model in "$game"/*.qmo; do
  name=$(basename "$model")
  # Turned a little by default: a box seen straight on shows one side only.
  if "$qmotool" render --size "$size" --turn 25,35,0 "$@" "$model" "$tmp/$name.png"; then
    drawn=$((drawn + 1))
  else
    echo "contact-sheet.sh: $name left out" >&2
  fi
done
[ "$drawn" -gt 0 ] || { echo "contact-sheet.sh: no model drawn from $game" >&2; exit 1; }
montage -background '#303030' -fill white -label '%t' -geometry +4+4 -tile 6x "$tmp"/*.png "$sheet"
echo "$sheet: $drawn models"
