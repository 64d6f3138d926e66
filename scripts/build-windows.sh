#!/usr/bin/env bash
# Builds the Windows programs and packages from Linux: the MinGW toolchain and the
# static Qt (once per machine, scripts/build-windows-qt.sh), the libraries Debian has
# only for Linux (scripts/windows-deps.sh), then in build-win/: bin/qmoview.exe,
# bin/qmotool.exe, the Windows platform tests and the shared unit and export
# tests, and package/qmoview-<version>-win64.zip and
# package/qmoview-<version>-win64-setup.exe.
#   bash scripts/build-windows.sh [BUILD_DIR]     (default build-win)
# QMO_WIN_TESTS=OFF leaves out the unit tests; QMO_WIN_GUI=OFF builds qmotool.exe
# without the viewer (and so without the packages); QMO_WIN_PACKAGES=OFF leaves out
# the packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-win}")
gui=${QMO_WIN_GUI:-ON}
tests=${QMO_WIN_TESTS:-ON}
packages=${QMO_WIN_PACKAGES:-ON}
[ "$gui" = ON ] || packages=OFF
bash "$root/scripts/build-windows-qt.sh" >/dev/null
if [ "$packages" = ON ] && ! { command -v makensis && command -v icotool && command -v rsvg-convert; } >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q nsis icoutils librsvg2-bin >/dev/null
fi
deps=$(bash "$root/scripts/windows-deps.sh" "$build/deps")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$deps" -DQMO_GUI="$gui" \
  -DQMO_TESTS="$tests" -DQMO_BENCH=OFF >/dev/null
targets=(qmotool)
[ "$tests" = ON ] && targets+=(windows_tests unit_tests export_tests)
[ "$gui" = ON ] && targets+=(qmoview)
[ "$packages" = ON ] && targets+=(windows_packages)
cmake --build "$build" --target "${targets[@]}"
ls "$build"/bin/*.exe
[ "$packages" = ON ] && ls "$build"/package/*
exit 0
