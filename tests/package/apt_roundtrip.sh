#!/usr/bin/env bash
# CI, as root: the Debian package installed with apt-get, the installed programs run
# from /usr/bin (the thumbnailer's command; the viewer through the launcher's command
# line under Xvfb with a window manager: from a terminal in a game directory with a
# model named, then from the home directory without one), gdk-pixbuf's loader cache
# with the texture loader from its trigger, the package removed again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${1:-}" = "--session" ]; then  # inside xvfb-run
  game=${2%/}
  log="$HOME/.local/share/qmoview/drive_c/meshview.txt"
  settings="$HOME/.config/qmoview/vansels.ini"
  openbox >/dev/null 2>&1 &
  wm=$!
  # Runs the launcher's command line (%f as given, or dropped) until a window titled
  # as $1 shows, then ends it with SIGTERM, which closes it as the user would.
  run() {
    local title=$1 file=$2
    local cmd
    cmd=$(sed -n 's/^Exec=//p' /usr/share/applications/io.github.qmoview.QmoView.desktop)
    ${cmd//%f/$file} >"$HOME/qmoview.out" 2>&1 &
    local pid=$!
    timeout 20 xdotool search --sync --name "$title" >/dev/null || {
      cat "$HOME/qmoview.out"; fail "no window '$title' for '$file' in $PWD"; }
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || { cat "$HOME/qmoview.out"; fail "qmoview exited early"; }
    kill -TERM "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "qmoview did not close"; }
    wait "$pid" || fail "qmoview exited with status $?"
    ! grep -qi 'unable to write' "$HOME/qmoview.out" || fail "a settings write was refused"
  }
  last_path() { tr -d '\r' <"$settings" | sed -n 's/^path=//p'; }

  # A terminal start in the game directory with a model named: the model view's caption
  # counts faces once a model is loaded.
  cd "$game"
  run '^Model Viewer: [0-9]+ faces' airship.qmo
  grep -q "Loading mesh ${game}/airship.qmo" "$log" || fail "the log does not show the model loaded"
  [ "$(last_path)" = "${game}/" ] || fail "settings in ~/.config/qmoview hold '$(last_path)'"
  [ ! -e /usr/bin/vansels.ini ] || fail "settings written beside the installed program"
  # A launcher start without a file, from the home directory: back in the game directory.
  cd "$HOME"
  run '^QMO View' ''
  [ "$(last_path)" = "${game}/" ] || fail "a launcher start listed '$(last_path)', not the last game directory"
  kill "$wm" 2>/dev/null || true
  exit 0
fi

build=$(cd "${1:-build}" && pwd)
if [ "$(id -u)" -ne 0 ]; then echo "package install test skipped: it needs root"; exit 0; fi
tmp=$(mktemp -d)
cpack -G DEB -B "$tmp/pkg" --config "$build/CPackConfig.cmake" >/dev/null 2>&1 || fail "cpack"
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -q qmoview >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
(cd "$tmp/pkg" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./qmoview_*.deb >"$tmp/apt.log" 2>&1) || {
  cat "$tmp/apt.log"; fail "apt-get install"; }
[ "$(command -v qmotool)" = /usr/bin/qmotool ] || fail "qmotool is not on PATH from /usr/bin"
/usr/bin/qmotool --version | grep -q '^qmotool ' || fail "installed qmotool --version"
# dpkg's triggers rebuilt the MIME database with the model type.
grep -q 'model/x-qmo:\*\.qmo' /usr/share/mime/globs || fail "the MIME database lacks model/x-qmo after install"
# ... and gdk-pixbuf's trigger the loader cache with the texture loader.
pixbuf_cache=$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)
grep -q 'libpixbufloader-gct.so"$' "$pixbuf_cache" || fail "gdk-pixbuf's loader cache lacks the texture loader after install"

mkdir -p "$tmp/game" "$tmp/home"
cp -r "$build/bin/mat" "$build"/bin/*.qmo "$tmp/game/"
# The thumbnailer entry's command, as a file manager runs it, without a display.
cmd=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/qmoview.thumbnailer)
cmd=${cmd//%s/128}
cmd=${cmd//%i/$tmp/game/airship.qmo}
cmd=${cmd//%o/$tmp/thumb.png}
env -u DISPLAY -u WAYLAND_DISPLAY $cmd || fail "the thumbnailer entry's command: $cmd"
file "$tmp/thumb.png" | grep -q 'PNG image data' || fail "the thumbnailer wrote no PNG"
# A texture through the system's own gdk-pixbuf, as a GTK file manager reads it.
env -u DISPLAY -u WAYLAND_DISPLAY gdk-pixbuf-thumbnailer -s 128 "$tmp/game/mat/00022000.gct" "$tmp/gct.png" ||
  fail "gdk-pixbuf-thumbnailer on an installed system"
file "$tmp/gct.png" | grep -q 'PNG image data, 128 x 128' || fail "gdk-pixbuf-thumbnailer wrote no thumbnail"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u QMOVIEW_DRIVE_C HOME="$tmp/home" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$here/apt_roundtrip.sh" --session "$tmp/game/"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q qmoview >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get remove"; }
[ ! -e /usr/bin/qmoview ] && [ ! -e /usr/bin/qmotool ] || fail "programs left after removal"
! grep -q 'libpixbufloader-gct.so"$' "$pixbuf_cache" || fail "the texture loader left in gdk-pixbuf's cache after removal"
echo "package installed, run and removed: ok"
