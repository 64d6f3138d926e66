#!/usr/bin/env bash
# The viewer's smoke test under Wine on its own Xvfb server with openbox: qmoview.exe
# copied alone into a copy of the sample game the Linux build made starts on its first
# model (the view shows the airship turning, then textured), a path typed and Enter
# list another directory's models (the first one loads, with a .bmp texture), the dump
# writes the four .wcp files into the prefix's C:\, closing writes vansels.ini beside
# the program, and the log C:\meshview.txt holds the account of the loads; a copy
# installed under C:\Program Files, started on a model in a directory named in UTF-8,
# keeps its settings in %APPDATA% and ends with the session (wineboot --end-session)
# as it does with its close button.
#   bash scripts/test-windows-gui.sh [WIN_BUILD_DIR [LINUX_BUILD_DIR]]   (build-win, build)
# QMO_GUI_SHOTS=DIR keeps the screenshots there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != "--inside" ]; then
  if ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then bash "$root/scripts/deps.sh" --screenshot; fi
  exec bash "$root/scripts/openbox-run.sh" bash "$0" --inside "$@"
fi
shift
win=$(realpath -m "${1:-$root/build-win}")
lin=$(realpath -m "${2:-$root/build}")
[ -f "$win/bin/qmoview.exe" ] || { echo "no $win/bin/qmoview.exe (QMO_WIN_GUI=ON bash scripts/build-windows.sh)" >&2; exit 1; }
[ -f "$lin/bin/airship.qmo" ] || { echo "no sample game in $lin/bin (bash scripts/build.sh)" >&2; exit 1; }
. "$root/scripts/wine-env.sh"
export LC_ALL=C.UTF-8  # Wine reads the command line's bytes in the locale's encoding
qmo_wine_init
wineserver -w  # a session begun on another display would keep it

tmp=$(mktemp -d)
viewer=""
cleanup() {
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null
  qmo_wine_stop
  # The prefix's C:\ is the unit tests' drive C on the next run: no log or dump stays there.
  [ -n "${drive_c:-}" ] && rm -f "$drive_c/meshview.txt" "$drive_c"/*.wcp
  rm -rf "$tmp"
}
trap cleanup EXIT
game=$tmp/game
other=$tmp/other
utf8="$tmp/Müller 游戏"  # in no one ANSI code page: paths are UTF-8 inside the program
mkdir -p "$game" "$other" "$utf8"
cp -r "$lin"/bin/*.qmo "$lin/bin/mat" "$game/"
cp "$win/bin/qmoview.exe" "$game/"
cp "$lin/bin/flag.qmo" "$other/Second.QMO"  # its first material has a .bmp only
cp "$lin/bin/barrel.qmo" "$utf8/"
cp -r "$lin/bin/mat" "$other/"
cp -r "$lin/bin/mat" "$utf8/"
drive_c=$WINEPREFIX/drive_c
rm -f "$drive_c/meshview.txt" "$drive_c"/*.wcp
shots=${QMO_GUI_SHOTS:-$tmp/shots}
mkdir -p "$shots"

. "$root/scripts/checks.sh"
window() {  # NAME: the id of the visible window with that exact name, waiting for it
  local id=""
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] && echo "$id"
}
# The windows' frames are Wine's own (the prefix's windows are not managed): the client
# area of the main window (455 x 267) sits inside its border and caption.
click() {  # X Y in the main window's client area
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
  local border=$(((WIDTH - 455) / 2))
  xdotool mousemove --window "$main" $((border + $1)) $((HEIGHT - 267 - border + $2)) click 1
}
close_main() {  # the close button of the caption
  local WIDTH
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^WIDTH=')"
  xdotool mousemove --window "$main" $((WIDTH - 13)) 12 click 1
}
shot() {  # WINDOW NAME: $shots/NAME.png; a view's picture also as NAME-inside.png, without its frame
  import -window "$1" "$shots/$2.png"
  [ "$1" = "$main" ] || convert "$shots/$2.png" -gravity center -crop 90%x80%+0+10 +repage "$shots/$2-inside.png"
}
model_pixels() {  # PNG: how many pixels are not the black background
  convert "$1" -colorspace gray -threshold 1% -format '%[fx:round(mean*w*h)]' info:
}
log_has() { grep -qF -- "$1" "$drive_c/meshview.txt"; }

start=$(date +%s)
(cd "$game" && exec wine "$game/qmoview.exe" 0) >"$tmp/viewer.out" 2>&1 &
viewer=$!
main=$(window "QMO View") || { echo "FAIL the main window did not appear"; cat "$tmp/viewer.out"; exit 1; }
view=$(window "Model Viewer") || { echo "FAIL the model view did not appear"; exit 1; }
echo "windows up after $(($(date +%s) - start)) s"

# Started with 0: the first model of the directory, the airship, turning.
sleep 1
shot "$view" view1
sleep 0.5
shot "$view" view2
shot "$main" main1
p1=$(model_pixels "$shots/view1-inside.png")
p2=$(model_pixels "$shots/view2-inside.png")
moved=$(compare -metric AE "$shots/view1-inside.png" "$shots/view2-inside.png" null: 2>&1 || true)
echo "model pixels $p1, then $p2; $moved pixels changed"
check "the view shows the model" test "$p1" -gt 500 -a "$p2" -gt 500
check "the model turns" test "${moved%%[!0-9]*}" -gt 100

# The menu's "&Wireframe only" off: the airship's textures from the game's "mat\".
xdotool mousemove --window "$view" 110 110 click 3
sleep 0.5
xdotool key w
sleep 1
shot "$view" textured
colours=$(convert "$shots/textured-inside.png" -colorspace HSL -channel G -separate -threshold 20% \
  -format '%[fx:round(mean*w*h)]' info:)
echo "textured: $colours coloured pixels"
check "the view draws the textures" test "$colours" -gt 500

# The path field's text replaced by another directory, then Enter lists its one model;
# the closed list's arrow key loads it.
typed="$(qmo_wine_path "$other")\\"
click 100 17
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$typed"
xdotool key Return
sleep 0.5
shot "$main" main2
click 130 42
sleep 0.5
shot "$main" main3
xdotool key Escape Down
sleep 1
shot "$main" main4
shot "$view" view3

# "Save Data (c:\*.wcp)"
click 290 44
sleep 1
shot "$main" main5
close_main
for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$viewer" 2>/dev/null; then
  echo "FAIL the viewer did not end when its window closed"
  fail=1
  shot root end
  kill "$viewer"
fi
wait "$viewer" || true
viewer=""
timeout 60 wineserver -w || qmo_wine_stop

ini=$game/vansels.ini
check "vansels.ini beside the program" test -f "$ini"
for s in Form1 frmMeshView vansel; do check "vansels.ini has [$s]" grep -q "^\[$s\]" "$ini"; done
check "vansels.ini keeps the typed path" grep -qF "path=$typed" "$ini"
for f in vert vtnm fvrt face; do check "C:\\$f.wcp" test -s "$drive_c/$f.wcp"; done
check "the log is C:\\meshview.txt" test -f "$drive_c/meshview.txt"
check "log: the airship loaded" log_has "Loading mesh $(qmo_wine_path "$game")\\airship.qmo..."
check "log: the typed directory's model loaded" log_has "Loading mesh $typed""Second.QMO..."
check "log: the account of the load" log_has "done - VERT: "
check "log: the textures from mat\\" log_has "$(qmo_wine_path "$game")\\mat\\00022000.gct..."
check "log: the bitmap texture" log_has "Loading BMP texture $typed""mat\\00022007.bmp..."
check "log: closed" log_has "File closed: "

# Installed under Program Files and started on a model file whose directory's name is
# in no one ANSI code page: the settings go to %APPDATA%, the model loads; the end of
# the session closes it as its close button does.
installed=$drive_c/Program\ Files/qmoview
appdata_ini=$drive_c/users/$(id -un)/AppData/Roaming/qmoview/vansels.ini
rm -rf "$installed" "$(dirname "$appdata_ini")"
mkdir -p "$installed"
cp "$win/bin/qmoview.exe" "$installed/"
(cd "$game" && wine "C:\\Program Files\\qmoview\\qmoview.exe" "$(qmo_wine_path "$utf8/barrel.qmo")" || true) >"$tmp/viewer.out" 2>&1 &  # ended by the session: no "Killed" here
viewer=$!
main=$(window "QMO View") || { echo "FAIL the installed viewer's window did not appear"; exit 1; }
shot "$main" installed
wine wineboot --end-session >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$viewer" 2>/dev/null; then
  echo "FAIL the viewer did not end with the session"
  fail=1
  kill "$viewer"
fi
# Once WM_ENDSESSION is answered the session may end the process, as Windows does:
# what was to be saved must be on disk by then.
{ wait "$viewer"; } 2>/dev/null || true
viewer=""
timeout 60 wineserver -w || qmo_wine_stop
# A profile file the system makes is in its ANSI code page: the name's Chinese half is lost there.
check "installed: settings in %APPDATA%\\qmoview" grep -qF "path=$(qmo_wine_path "$tmp")\\Müller " <(iconv -f CP1252 -t UTF-8 "$appdata_ini")
check "installed: the named model loaded" log_has "Loading mesh $(qmo_wine_path "$utf8")\\barrel.qmo..."
check "installed: nothing beside the program" test ! -e "$installed/vansels.ini"
check "session end: the log closed" test "$(grep -c "^File closed: " "$drive_c/meshview.txt")" -eq 2
rm -rf "$installed"
cp "$ini" "$drive_c/meshview.txt" "$shots/" 2>/dev/null || true
echo "smoke test took $(($(date +%s) - start)) s"
exit $fail
