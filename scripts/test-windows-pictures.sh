#!/usr/bin/env bash
# qmotool.exe's render and thumbnail under Wine against the Linux build's on the sample
# game the Linux build made: the same PNG bytes, the same warnings and errors (paths
# aside), the same status. Wine's opengl32 draws through GLX, so without a display the
# script runs itself under xvfb-run -a. scripts/test-windows.sh runs it.
#   bash scripts/test-windows-pictures.sh [WIN_BUILD_DIR [LINUX_BUILD_DIR]]   (build-win, build)
set -euo pipefail
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
root=$(cd "$(dirname "$0")/.." && pwd)
win=$(realpath -m "${1:-$root/build-win}")
lin=$(realpath -m "${2:-$root/build}")
. "$root/scripts/wine-env.sh"
qmo_wine_init
[ -x "$lin/bin/qmotool" ] || { echo "no Linux build in $lin (bash scripts/build.sh)" >&2; exit 1; }
tool=$win/bin/qmotool.exe
game=$lin/bin
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$root/scripts/checks.sh"

# Pictures: both builds draw with Mesa's llvmpipe (EGL on Linux, WGL through Wine's GLX
# here). The C runtimes' sin and cos differ in the last bits, yet every picture below,
# turned ones too, comes out the same to the byte, so none is compared with a tolerance.
as_linux_text() {  # the Windows program's standard error, its Z:\ paths as Unix ones
  tr -d '\r' | grep -v '^wine-exitcode: ' |
    perl -pe 's{Z:([\\/][^\s:]*)}{my $p = $1; $p =~ tr{\\}{/}; $p}ge' || true
}
# qmotool ARGS on both builds: "@FILE" a file of the sample game (or an absolute path),
# "%FILE" the same as a file:// URI (file:///Z:/... on Windows), "=OUT" the PNG written. The same status, standard error and PNG bytes; no PNG on
# either side when it fails.
same_picture() {
  local a f lin_args=() win_args=() lin_status=0 win_status=0 pid
  for a in "$@"; do
    case $a in
      @*) f=${a#@}; [[ $f = /* ]] || f=$game/$f; lin_args+=("$f"); win_args+=("$(qmo_wine_path "$f")") ;;
      %*) f=$game/${a#%}; lin_args+=("file://$f"); win_args+=("file:///Z:$f") ;;
      =OUT) lin_args+=("$out/lin.png"); win_args+=("$(qmo_wine_path "$out/win.png")") ;;
      *) lin_args+=("$a"); win_args+=("$a") ;;
    esac
  done
  rm -f "$out/lin.png" "$out/win.png"
  "$lin/bin/qmotool" "${lin_args[@]}" >/dev/null 2>"$out/lin.err" & pid=$!
  qmo_wine_run "$tool" "${win_args[@]}" >/dev/null 2>"$out/win.raw" || win_status=$?
  wait "$pid" || lin_status=$?
  as_linux_text <"$out/win.raw" >"$out/win.err"
  if [ "$lin_status" != "$win_status" ]; then
    echo "status $lin_status on Linux, $win_status on Windows; standard error on Windows:"
    cat "$out/win.raw"
    return 1
  fi
  diff -u "$out/lin.err" "$out/win.err" || return 1
  if [ -f "$out/lin.png" ]; then cmp "$out/lin.png" "$out/win.png"; else [ ! -e "$out/win.png" ]; fi
}
pictures=(
  "render @airship.qmo =OUT"
  "render --turn 25,35,10 --size 512x300 @helm.qmo =OUT"
  "render --samples 4 --turn 25,35,0 @barrel.qmo =OUT"
  "render --wireframe --axes --background #203040 @asteroid.qmo =OUT"
  "render --background transparent --turn 0,90,45 --game-dir @. @flag.qmo =OUT"
  "thumbnail @airship.qmo =OUT"
  "thumbnail -s 100 @mat/00022000.gct =OUT"
  "thumbnail -s 64 %helm.qmo =OUT"
)
for p in "${pictures[@]}"; do
  read -ra args <<<"$p"
  check "$p" same_picture "${args[@]}"
done
# Errors: the same messages. A model of 2049 faces as large as the view, each drawn at
# 4096 x 4096 by one llvmpipe thread (about 30 s here), outlives the thumbnail's 10 s.
mkdir -p "$out/big/mat"
cp "$game/mat/00022000.gct" "$out/big/mat/"
awk 'BEGIN { for (i = 0; i < 683; i++) for (c = 0; c < 3; c++)
               printf "v %d %d %f\n", c == 1 ? 1 : -1, c == 2 ? 1 : -1, i / 683
             print "vt 0 0\nvt 1 0\nvt 0 1\nusemtl mat_00022000"
             for (k = 0; k < 2049; k++) { b = (k % 683) * 3; printf "f %d/1 %d/2 %d/3\n", b + 1, b + 2, b + 3 } }' \
  >"$out/big/big.obj"
"$lin/bin/qmotool" import "$out/big/big.obj" "$out/big/big.qmo" >/dev/null
head -c 30 /dev/zero >"$out/cut.qmo"
check "render of a cut model" same_picture render "@$out/cut.qmo" =OUT
check "render of no file" same_picture render "@$out/none.qmo" =OUT
check "thumbnail of a bitmap" same_picture thumbnail @mat/00022007.bmp =OUT
# Without a display Wine makes no window, so no context: one line and no file, as for a
# Linux without EGL; a texture's thumbnail needs no GL.
without_display() {  # COMMAND INPUT
  (unset DISPLAY; qmo_wine_run "$tool" "$1" "$(qmo_wine_path "$2")" "$(qmo_wine_path "$out/win.png")")
}
no_display() {
  local status=0
  rm -f "$out/win.png"
  without_display render "$game/airship.qmo" >/dev/null 2>"$out/win.raw" || status=$?
  as_linux_text <"$out/win.raw" >"$out/win.err"
  [ "$status" = 1 ] && [ "$(cat "$out/win.err")" = "No WGL context: no hidden window" ] && [ ! -e "$out/win.png" ] &&
    without_display thumbnail "$game/mat/00022000.gct" >/dev/null && [ -f "$out/win.png" ]
}
check "render without a display" no_display
past_limit() {
  LP_NUM_THREADS=1 same_picture thumbnail -s 4096 "@$out/big/big.qmo" =OUT &&
    grep -qx "$out/big/big.qmo: no thumbnail after 10 s; given up" "$out/win.err"
}
check "thumbnail past 10 s" past_limit
exit $fail
