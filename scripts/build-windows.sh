#!/usr/bin/env bash
# Builds the Windows programs from Linux: the MinGW toolchain and the static Qt (once
# per machine, scripts/build-windows-qt.sh), the libraries Debian has only for Linux
# (scripts/windows-deps.sh), then build-win/bin/qmotool.exe, the Windows platform
# tests and the shared unit and export tests, and qmoview.exe when QMO_WIN_GUI=ON (the viewer's Windows build is not
# complete yet: it starts, nothing more is tested).
#   bash scripts/build-windows.sh [BUILD_DIR]     (default build-win)
# QMO_WIN_TESTS=OFF leaves out the unit tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-win}")
bash "$root/scripts/build-windows-qt.sh" >/dev/null
deps=$(bash "$root/scripts/windows-deps.sh" "$build/deps")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$deps" -DQMO_GUI="${QMO_WIN_GUI:-OFF}" \
  -DQMO_TESTS="${QMO_WIN_TESTS:-ON}" -DQMO_BENCH=OFF >/dev/null
targets=(qmotool)
[ "${QMO_WIN_TESTS:-ON}" = ON ] && targets+=(windows_tests unit_tests export_tests)
[ "${QMO_WIN_GUI:-OFF}" = ON ] && targets+=(qmoview)
cmake --build "$build" --target "${targets[@]}"
ls "$build"/bin/*.exe
