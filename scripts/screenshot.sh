#!/usr/bin/env bash
# Pictures of the real viewer on the sample game directory, taken on its own Xvfb
# server under openbox: docs/img/viewer.png (the main window beside a textured model
# view) and docs/img/models.png (every sample model drawn by `qmotool render`).
#   bash scripts/screenshot.sh            # both pictures into docs/img/
#   bash scripts/screenshot.sh --all DIR  # also each model in the view, wireframe and
#                                         # textured, at several turn angles, into DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" != "--inside" ]; then
  bash scripts/deps.sh --screenshot
  bash scripts/build.sh qmoview qmotool sample_game
  exec bash scripts/openbox-run.sh bash "$0" --inside "$@"
fi
shift
all=""
[ "${1:-}" = "--all" ] && { all=$(mkdir -p "$2" && cd "$2" && pwd); }

# A copy of the program and the sample, so that its settings and log stay out of the
# build tree; the settings place the windows side by side.
tmp=$(mktemp -d)
game=$(mktemp -d -t sample-game.XXXXXX)
trap 'rm -rf "$tmp" "$game"' EXIT
cp -r build/bin/qmoview build/bin/mat build/bin/*.qmo "$game/"
export QMOVIEW_DRIVE_C=$tmp/drive_c
printf '[Form1]\r\nLeft=16\r\nTop=40\r\n[frmMeshView]\r\nLeft=500\r\nTop=40\r\nWidth=400\r\nHeight=400\r\n' >"$game/vansels.ini"

viewer=""
start() {  # start MODEL: the viewer on a model, waiting until the view shows it
  (cd "$game" && exec ./qmoview "$1" >"$tmp/qmoview.out" 2>&1) &
  viewer=$!
  timeout 20 xdotool search --sync --name '^Model Viewer: [0-9]+ faces' >/dev/null || {
    cat "$tmp/qmoview.out"; echo "the viewer did not show $1" >&2; exit 1; }
}
stop() {
  kill "$viewer" 2>/dev/null || true
  wait "$viewer" 2>/dev/null || true
}
view_id() { xdotool search --name '^Model Viewer' | head -1; }
textured() {  # the popup menu's "Wireframe only" item, by its accelerator
  local w; w=$(view_id)
  xdotool mousemove --window "$w" 200 200 click 3
  sleep 0.3
  xdotool key w
  xdotool mousemove 1200 1000
  sleep "${1:-1}"
}
shot() { import -window root -crop "$2" +repage "$1"; }

# About a second after the load: the airship turned some 30 degrees about X and Y.
start airship.qmo
textured 0.3
shot "$tmp/viewer.png" 900x460+0+0

mkdir -p "$tmp/sheet"
for m in "$game"/*.qmo; do  # named MODEL.qmo.png, so that each label is the model's name
  build/bin/qmotool render --size 256 --turn 20,35,0 --samples 4 "$m" "$tmp/sheet/$(basename "$m").png" 2>/dev/null
done
montage -background black -fill white -font DejaVu-Sans -pointsize 18 -label '%t' "$tmp"/sheet/*.png \
  -tile x1 -geometry 256x256+6+6 "$tmp/models.png"
stop
mv "$tmp/viewer.png" "$tmp/models.png" "$root/docs/img/"  # whole pictures only

if [ -n "$all" ]; then
  for m in "$game"/*.qmo; do
    name=$(basename "$m" .qmo)
    start "$name.qmo"
    sleep 1
    for i in 1 2 3; do shot "$all/${name}_wire_$i.png" 420x430+490+20; sleep 1.3; done
    textured
    for i in 1 2 3 4; do shot "$all/${name}_tex_$i.png" 420x430+490+20; sleep 1.3; done
    stop
  done
fi
echo "pictures written to docs/img/${all:+ and $all}"
