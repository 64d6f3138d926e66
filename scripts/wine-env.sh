# shellcheck shell=bash
# Sourced: a Wine prefix of our own for running the Windows build's programs and tests.
#   . scripts/wine-env.sh               QMO_WINE_PREFIX, or build-win/wine in the clone
#   qmo_wine_init                       create the prefix once (headless, no dialog)
#   qmo_wine_run PROGRAM.exe [ARGS...]  run it; its status is the program's exit code
#                                       (124 after QMO_WINE_TIMEOUT seconds, 300 unless set)
#   qmo_wine_stop                       end this prefix's wineserver
# A crash must fail: Wine's debugger would catch it and leave status 0, so it is off.
# Paths without a drive letter are relative under Wine: pass Z:\... (qmo_wine_path).

qmo_wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${QMO_WINE_PREFIX:-$qmo_wine_root/build-win/wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# winedbg off, so a crash ends the process with its exception code; no Mono or Gecko
# install dialogs on the prefix's first start.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

qmo_wine_deps() {
  command -v wine >/dev/null && [ -x /usr/lib/wine/wine64 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q wine wine64 >/dev/null
}

# Z:\ path of a Unix path, for arguments the Windows program reads.
qmo_wine_path() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s\n' "${p//\//\\}"
}

qmo_wine_init() {
  qmo_wine_deps || return 1
  [ -f "$WINEPREFIX/qmoview-prefix.stamp" ] && return 0
  # Only a prefix of ours that did not finish is made again; anything else is left alone.
  if [ "$(realpath -m "$WINEPREFIX")" = "$(realpath -m "$HOME/.wine")" ]; then
    echo "qmo_wine_init: $WINEPREFIX is the user's own prefix; set QMO_WINE_PREFIX" >&2
    return 1
  fi
  if [ -d "$WINEPREFIX" ] && [ -n "$(ls -A "$WINEPREFIX")" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "qmo_wine_init: $WINEPREFIX holds files but no Wine prefix; choose another QMO_WINE_PREFIX" >&2
    return 1
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1 || { cat "$WINEPREFIX/wineboot.log" >&2; return 1; }
  # No crash dialog even where winedbg runs; DestroyWindow without the 4 s delay that
  # managed mode has when no window manager runs.
  local reg="$WINEPREFIX/qmoview.reg"
  cat >"$reg" <<'EOF'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="0"
"Debugger"=""

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
EOF
  wine regedit /S "$(qmo_wine_path "$reg")" >>"$WINEPREFIX/wineboot.log" 2>&1 || return 1
  wineserver -w
  qmo_wine_launcher || return 1
  date -u +%FT%TZ >"$WINEPREFIX/qmoview-prefix.stamp"
}

# The launcher that reports the whole 32-bit exit code (a Unix status keeps 8 bits).
qmo_wine_launcher() {
  local exe="$WINEPREFIX/wine-exitcode.exe" src="$qmo_wine_root/scripts/wine-exitcode.c"
  [ "$exe" -nt "$src" ] && return 0
  x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -static -o "$exe" "$src"
}

qmo_wine_run() {
  qmo_wine_init || return 1
  local program=$1
  shift
  [ -f "$program" ] && program=$(qmo_wine_path "$program")
  local rc=0
  timeout "${QMO_WINE_TIMEOUT:-300}" wine "$WINEPREFIX/wine-exitcode.exe" "$program" "$@" || rc=$?
  # 124: timed out; the program may live on inside the prefix.
  [ $rc -eq 124 ] && { echo "qmo_wine_run: $program still running after ${QMO_WINE_TIMEOUT:-300} s" >&2; qmo_wine_stop; }
  # The prefix's session keeps the display it started with: let it end, so that the
  # next run starts one with the DISPLAY of its own time.
  wineserver -w
  return $rc
}

qmo_wine_stop() {
  wineserver -k 2>/dev/null || true
}
