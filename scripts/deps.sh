#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need.
set -euo pipefail
pkgs=(cmake ninja-build g++ qt6-base-dev libgl-dev libgl1-mesa-dri zlib1g-dev
      libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth locales-all
      help2man librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream man-db
      openbox xdotool
      libegl-dev libegl-mesa0 libxml2-utils shared-mime-info)
# libegl-dev, libegl-mesa0: qmotool render and thumbnail draw with EGL, no display;
# libxml2-utils, shared-mime-info: the tests check the MIME package with them.
# libtinygltf-dev, nlohmann-json3-dev: qmotool export writes glTF; assimp-utils reads
# the exports back in the tests, node and npm run the glTF validator there (a node
# from elsewhere, with its own npm, will do).
pkgs+=(libtinygltf-dev nlohmann-json3-dev assimp-utils)
# libgdk-pixbuf-2.0-dev (found with pkg-config): the ".gct" loader module builds on it;
# libgdk-pixbuf2.0-bin: its tests run gdk-pixbuf-thumbnailer.
pkgs+=(libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin pkg-config)
# libpng-dev: the PNG writer; blender (with python3-numpy, which its glTF importer
# needs) and f3d: the export tests import every sample export with them.
pkgs+=(libpng-dev blender python3-numpy f3d)
command -v node >/dev/null && command -v npm >/dev/null || pkgs+=(nodejs npm)
for opt in "$@"; do
  case $opt in
    --fuzz) pkgs+=(clang-14 libclang-rt-14-dev) ;;
    --screenshot) pkgs+=(imagemagick fonts-dejavu-core) ;;  # scripts/screenshot.sh
    # The Windows build and its tests: MinGW and the host's Qt tools, Wine, makensis
    # for the installer, icotool and wrestool for the icon.
    --windows) pkgs+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
                      qt6-base-dev-tools wine wine64 nsis icoutils) ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
# The Khronos glTF validator, for the export tests (found through `npm root -g`).
validator=gltf-validator@2.0.0-dev.3.10
[ -f "$(npm root -g)/gltf-validator/package.json" ] || $sudo npm install -g --no-fund --no-audit "$validator"
