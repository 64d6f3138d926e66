#!/usr/bin/env bash
# Checks the Wine harness before any Windows test is trusted: a passing GoogleTest case
# gives 0, and a failing one, a crash and an exit with 256 each give non-zero. When the
# Windows Qt is built (scripts/build-windows-qt.sh), a program linking it statically
# must also come up on Xvfb with the Windows platform, GL, PNG and a local socket.
#   bash scripts/wine-check.sh [BUILD_DIR]     (default build-win/wine-check)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win/wine-check}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
qt=${QMO_WIN_QT:-$(sed -n 's/^set(QMO_WIN_QT_DEFAULT "\(.*\)")$/\1/p' "$toolchain")}
[ -f "$qt/qmoview-qt.stamp" ] || qt=none
export QMO_WIN_QT=$qt
. "$root/scripts/wine-env.sh"

cmake -S "$root/scripts/wine-check" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
start=$(date +%s)
qmo_wine_init
echo "prefix $WINEPREFIX ready in $(($(date +%s) - start)) s"

exe=$build/harness_test.exe
xml=$build/passes.xml
rm -f "$xml"
failures=0
expect() {  # expect zero|nonzero CASE [ARGS...]
  local want=$1 name=$2 rc=0
  shift 2
  qmo_wine_run "$exe" --gtest_filter="Harness.$name" "$@" >"$build/$name.log" 2>&1 || rc=$?
  if { [ "$want" = zero ] && [ $rc -eq 0 ]; } || { [ "$want" = nonzero ] && [ $rc -ne 0 ]; }; then
    echo "ok   Harness.$name: status $rc"
  else
    echo "FAIL Harness.$name: status $rc, expected $want"
    cat "$build/$name.log"
    failures=$((failures + 1))
  fi
}
expect zero Passes --gtest_output="xml:$(qmo_wine_path "$xml")"
expect nonzero Fails
expect nonzero Crashes
expect nonzero ExitsWith256
if (cd "$build" && ctest --output-on-failure >"$build/ctest.log" 2>&1); then
  echo "ok   ctest through the emulator: $(grep -c ' Passed ' "$build/ctest.log") tests as expected"
else
  echo "FAIL ctest through the emulator"
  cat "$build/ctest.log"
  failures=$((failures + 1))
fi
if grep -q 'tests="1" failures="0"' "$xml" 2>/dev/null; then
  echo "ok   the XML report went to the Z: path"
else
  echo "FAIL no XML report at $xml"
  failures=$((failures + 1))
fi
if [ "$qt" != none ]; then
  rc=0
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '. "$1"; qmo_wine_run "$2" "$3"' _ \
    "$root/scripts/wine-env.sh" "$build/qt_smoke.exe" "$(qmo_wine_path "$build/smoke.png")" \
    >"$build/qt_smoke.log" 2>&1 || rc=$?
  if [ $rc -eq 0 ] && [ -s "$build/smoke.png" ]; then
    echo "ok   the static Qt under Wine: $(grep -E '^(platform|GL)' "$build/qt_smoke.log" | tr '\n' ' ')"
  else
    echo "FAIL the static Qt under Wine: status $rc"
    cat "$build/qt_smoke.log"
    failures=$((failures + 1))
  fi
else
  echo "skip the static Qt: not built (bash scripts/build-windows-qt.sh)"
fi
qmo_wine_stop
[ $failures -eq 0 ]
