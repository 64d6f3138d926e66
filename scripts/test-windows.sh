#!/usr/bin/env bash
# Tests the Windows build under Wine (scripts/build-windows.sh builds it): the
# Windows-only tests of the platform layer, the shared unit and export tests (those
# of what only POSIX has skip, saying why), then qmotool.exe against the Linux qmotool
# on the sample game the Linux build made: the same info text (line ends aside), the
# same texture pixels, byte-identical exports and packed textures;
# the pictures (scripts/test-windows-pictures.sh, under xvfb-run -a when there is no
# display); and the viewer's smoke test (scripts/test-windows-gui.sh) when qmoview.exe
# was built; then the packages (scripts/test-windows-package.sh).
#   bash scripts/test-windows.sh [WIN_BUILD_DIR [LINUX_BUILD_DIR]]   (build-win, build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=$(realpath -m "${1:-$root/build-win}")
lin=$(realpath -m "${2:-$root/build}")
. "$root/scripts/wine-env.sh"
qmo_wine_init
. "$root/scripts/checks.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
check windows_tests qmo_wine_run "$win/bin/windows_tests.exe" "--gtest_output=xml:$(qmo_wine_path "$out/windows_tests.xml")"
run_in() {  # DIR PROGRAM ARGS...: from DIR, on Z:, where the tests' paths without a drive letter are
  (cd "$1" && shift && qmo_wine_run "$@")
}
for t in unit_tests export_tests; do
  check $t run_in "$win" "$win/bin/$t.exe" "--gtest_output=xml:$(qmo_wine_path "$out/$t.xml")"
done

tool=$win/bin/qmotool.exe
game=$lin/bin
[ -x "$lin/bin/qmotool" ] || { echo "no Linux build in $lin (bash scripts/build.sh)" >&2; exit 1; }
same_info() {
  "$lin/bin/qmotool" info "$game/$1" >"$out/lin.txt"
  qmo_wine_run "$tool" info "$(qmo_wine_path "$game/$1")" | tr -d '\r' >"$out/win.txt"
  sed -i "s|$(qmo_wine_path "$game/$1" | sed 's/\\/\\\\/g')|$game/$1|" "$out/win.txt"
  diff -u "$out/lin.txt" "$out/win.txt"
}
same_texture() {
  "$lin/bin/qmotool" texture "$game/mat/$1" "$out/lin.png" >/dev/null
  qmo_wine_run "$tool" texture "$(qmo_wine_path "$game/mat/$1")" "$(qmo_wine_path "$out/win.png")" >/dev/null
  cmp "$out/lin.png" "$out/win.png"
}
same_export() {  # the model and the files beside it (material, textures), by one name
  rm -rf "$out/lin" "$out/win"
  mkdir "$out/lin" "$out/win"
  "$lin/bin/qmotool" export "$game/$1" "$out/lin/model.$2" >/dev/null
  qmo_wine_run "$tool" export "$(qmo_wine_path "$game/$1")" "$(qmo_wine_path "$out/win/model.$2")" >/dev/null
  diff -r "$out/lin" "$out/win"
}
same_pack() {
  "$lin/bin/qmotool" texture "$game/mat/$1" "$out/in.png" >/dev/null
  "$lin/bin/qmotool" pack "$out/in.png" "$out/lin.gct" >/dev/null
  qmo_wine_run "$tool" pack "$(qmo_wine_path "$out/in.png")" "$(qmo_wine_path "$out/win.gct")" >/dev/null
  cmp "$out/lin.gct" "$out/win.gct"
}
for m in airship.qmo helm.qmo; do check "info $m" same_info "$m"; done
check "texture 00022000.gct" same_texture 00022000.gct
for f in glb obj; do check "export airship.qmo .$f" same_export airship.qmo "$f"; done
check "pack 00022000.gct" same_pack 00022000.gct
check "render and thumbnail" bash "$root/scripts/test-windows-pictures.sh" "$win" "$lin"
# The viewer under openbox, when the build has it (QMO_WIN_GUI=ON).
[ -f "$win/bin/qmoview.exe" ] && check "qmoview.exe smoke test" bash "$root/scripts/test-windows-gui.sh" "$win" "$lin"
check "packages: zip, installer, uninstaller" bash "$root/scripts/test-windows-package.sh" "$win" "$lin"
exit $fail
