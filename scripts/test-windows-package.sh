#!/usr/bin/env bash
# Tests the Windows packages scripts/build-windows.sh made: the zip holds the two
# programs (the viewer with its icon), the README and the licence with CR LF, nothing
# else; the installer, run silently in a Wine prefix of its own, puts the programs
# into Program Files with a Start menu entry and ".qmo" opened by the viewer, the
# installed qmotool.exe reads a model, the uninstaller refuses while the viewer runs,
# and the silent uninstaller takes all of it away again (Program Files, the Start menu
# and the registry as they were before).
#   bash scripts/test-windows-package.sh [WIN_BUILD_DIR [LINUX_BUILD_DIR]]   (build-win, build)
set -euo pipefail
# The viewer runs once (the uninstaller must wait for it): on a display.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
root=$(cd "$(dirname "$0")/.." && pwd)
win=$(realpath -m "${1:-$root/build-win}")
lin=$(realpath -m "${2:-$root/build}")
version=$(sed -n 's/^project(qmoview VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
pkg=qmoview-$version-win64
zip=$win/package/$pkg.zip
setup=$win/package/$pkg-setup.exe
for f in "$zip" "$setup"; do [ -f "$f" ] || { echo "no $f (bash scripts/build-windows.sh)" >&2; exit 1; }; done

# A fresh prefix each time, so that "before" is a prefix nothing was ever installed in;
# no host menu entries or MIME types from Wine's menu builder.
export QMO_WINE_PREFIX=$win/wine-package
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
[ -f "$QMO_WINE_PREFIX/qmoview-prefix.stamp" ] && { WINEPREFIX=$QMO_WINE_PREFIX wineserver -k 2>/dev/null || true; rm -rf "$QMO_WINE_PREFIX"; }
. "$root/scripts/wine-env.sh"
qmo_wine_init

out=$(mktemp -d)
trap 'qmo_wine_stop; rm -rf "$out"' EXIT
. "$root/scripts/checks.sh"

zip_holds_what_it_should() {
  cmake -E tar tf "$zip" | sed 's|/$||' | sort >"$out/zip.txt"
  printf '%s\n' "$pkg" "$pkg/LICENSE.txt" "$pkg/README.txt" "$pkg/qmotool.exe" "$pkg/qmoview.exe" \
    | sort | diff -u - "$out/zip.txt"
}
texts_have_crlf() {  # every line ends in CR LF, and the text is the source's
  local txt src
  for txt in README.txt:README.md LICENSE.txt:data/copyright; do
    src=$root/${txt#*:}
    txt=$out/unzip/$pkg/${txt%%:*}
    grep -q $'[^\r]$' "$txt" && { echo "$txt: a line without CR LF" >&2; return 1; }
    tr -d '\r' <"$txt" | cmp - "$src" || return 1
  done
}
programs_are_windows_ones() {
  local exe
  for exe in qmoview qmotool; do
    file -b "$out/unzip/$pkg/$exe.exe" | grep -q '^PE32+ executable (.*) x86-64' || { file "$out/unzip/$pkg/$exe.exe" >&2; return 1; }
  done
}
viewer_has_its_icon() {  # the icon group Qt and Explorer take, with every size
  wrestool -x -t 14 -n IDI_ICON1 "$out/unzip/$pkg/qmoview.exe" >"$out/embedded.ico"
  icotool -l "$out/embedded.ico" | sed 's/--index=[0-9]* //' | sort >"$out/embedded.txt"
  icotool -l "$win/windows/qmoview.ico" | sed 's/--index=[0-9]* //' | sort | diff -u - "$out/embedded.txt" &&
    grep -q -- '--width=256 ' "$out/embedded.txt" && grep -q -- '--width=16 ' "$out/embedded.txt"
}
mkdir "$out/unzip"
(cd "$out/unzip" && cmake -E tar xf "$zip")
check "zip holds the programs, README.txt and LICENSE.txt" zip_holds_what_it_should
check "zip's texts with CR LF" texts_have_crlf
check "zip's programs are 64-bit Windows ones" programs_are_windows_ones
check "qmoview.exe carries the icon" viewer_has_its_icon

c=$WINEPREFIX/drive_c
dir=$c/Program\ Files/qmoview
menu=$c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
link=$menu/QMO\ View.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
snapshot() {  # FILE: Program Files, both Start menus, the class and uninstall keys
  {
    (cd "$c" && find "Program Files" "ProgramData/Microsoft/Windows/Start Menu" \
       users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu | sort)
    local key
    for key in 'HKLM\Software\Classes' 'HKCU\Software\Classes' "$uninstall_key"; do
      wine reg query "$key" 2>&1 | tr -d '\r' || true
    done
    for key in 'HKCR\.qmo' 'HKCR\qmoview.model' "$uninstall_key\\qmoview"; do
      wine reg query "$key" /s 2>&1 | tr -d '\r' || true
    done
  } >"$1" 2>&1
}
reg_value() {  # KEY VALUE|"": the value's data
  local v=(/v "$2")
  [ -z "$2" ] && v=(/ve)
  wine reg query "$1" "${v[@]}" | tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    //p'
}
installed_files() {
  (cd "$dir" && ls) | diff -u <(printf '%s\n' LICENSE.txt README.txt qmotool.exe qmoview.exe uninstall.exe) - &&
    cmp "$dir/qmoview.exe" "$out/unzip/$pkg/qmoview.exe" && cmp "$dir/qmotool.exe" "$out/unzip/$pkg/qmotool.exe"
}
start_menu_entry() {  # the link names the installed viewer
  [ -f "$link" ] && strings -el "$link" | grep -qF 'C:\Program Files\qmoview\qmoview.exe'
}
association() {
  local exe='C:\Program Files\qmoview\qmoview.exe'
  [ "$(reg_value 'HKCR\.qmo' '')" = qmoview.model ] &&
    [ "$(reg_value 'HKCR\qmoview.model\shell\open\command' '')" = "\"$exe\" \"%1\"" ] &&
    [ "$(reg_value 'HKCR\qmoview.model\DefaultIcon' '')" = "$exe,0" ]
}
uninstall_entry() {
  [ "$(reg_value "$uninstall_key\\qmoview" DisplayName)" = "QMO View" ] &&
    [ "$(reg_value "$uninstall_key\\qmoview" DisplayVersion)" = "$version" ] &&
    [ "$(reg_value "$uninstall_key\\qmoview" UninstallString)" = '"C:\Program Files\qmoview\uninstall.exe"' ]
}
installed_qmotool_runs() {
  qmo_wine_run 'C:\Program Files\qmoview\qmotool.exe' --help >"$out/help.txt" &&
    grep -q '^Usage: qmotool' "$out/help.txt" &&
    qmo_wine_run 'C:\Program Files\qmoview\qmotool.exe' info "$(qmo_wine_path "$lin/bin/airship.qmo")" >"$out/info.txt" &&
    "$lin/bin/qmotool" info "$lin/bin/airship.qmo" | grep -v '^Loading mesh ' >"$out/lin-info.txt" &&
    tr -d '\r' <"$out/info.txt" | grep -v '^Loading mesh ' | diff -u "$out/lin-info.txt" -
}
running_viewer_holds_uninstall() {  # status 2, and everything stays
  (cd "$lin/bin" && exec wine 'C:\Program Files\qmoview\qmoview.exe' >"$out/viewer.log" 2>&1) &
  local viewer=$! rc=0
  for _ in $(seq 120); do
    xdotool search --name '^QMO View [0-9.]*$' >/dev/null 2>&1 && break
    sleep 0.5
  done
  # In place (_?=, unquoted, so the short name), so that its status is the
  # uninstaller's own, not its temporary copy's.
  local short
  short=$(winepath -s 'C:\Program Files\qmoview' | tr -d '\r')
  wine "$WINEPREFIX/wine-exitcode.exe" 'C:\Program Files\qmoview\uninstall.exe' /S "_?=$short" || rc=$?
  qmo_wine_stop
  wait "$viewer" 2>/dev/null || true
  wineserver -w
  [ "$rc" -eq 2 ] || { echo "the uninstaller gave status $rc beside a running viewer" >&2; return 1; }
  installed_files && start_menu_entry && association && uninstall_entry
}
uninstalled() {
  [ ! -e "$dir" ] && diff -u "$out/before.txt" "$out/after.txt"
}

snapshot "$out/before.txt"
check "installer runs silently" qmo_wine_run "$setup" /S
check "installed into Program Files" installed_files
check "Start menu entry" start_menu_entry
check ".qmo opened by the viewer, with its icon" association
check "uninstall entry" uninstall_entry
check "installed qmotool.exe runs" installed_qmotool_runs
check "uninstaller waits for a running viewer" running_viewer_holds_uninstall
check "uninstaller runs silently" qmo_wine_run 'C:\Program Files\qmoview\uninstall.exe' /S
snapshot "$out/after.txt"
check "uninstaller leaves nothing behind" uninstalled
exit $fail
