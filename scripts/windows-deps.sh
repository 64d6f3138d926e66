#!/usr/bin/env bash
# The Windows build's libraries that Debian ships only for Linux, in one prefix:
# the header-only JSON and glTF libraries as they are, GoogleTest and GoogleMock
# cross-built from Debian's source. Pass the prefix in CMAKE_PREFIX_PATH.
#   bash scripts/windows-deps.sh [PREFIX]     (default build-win/deps)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:-$root/build-win/deps}")
[ -f "$prefix/qmoview-deps.stamp" ] && { echo "$prefix"; exit 0; }
mkdir -p "$prefix/include" "$prefix/share/cmake"
# Header-only: the same files serve both systems. The JSON package's CMake files find
# their headers relative to themselves, so they are copied beside the link.
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
ln -sf /usr/include/tiny_gltf.h "$prefix/include/tiny_gltf.h"
rm -rf "$prefix/share/cmake/nlohmann_json"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
QMO_WIN_QT=none cmake -S /usr/src/googletest -B "$prefix/build-googletest" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$prefix/build-googletest" >/dev/null
cmake --install "$prefix/build-googletest" >/dev/null
rm -rf "$prefix/build-googletest"
date -u +%FT%TZ >"$prefix/qmoview-deps.stamp"
echo "$prefix"
