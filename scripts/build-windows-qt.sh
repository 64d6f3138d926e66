#!/usr/bin/env bash
# Builds a static Qt 6 for 64-bit Windows (MinGW-w64, posix threads) from Debian's own
# qt6-base source, once per machine: the result lives outside the clone, in a versioned
# directory that a stamp file marks complete, and later runs reuse it.
#   bash scripts/build-windows-qt.sh           build it if missing, print its directory
#   bash scripts/build-windows-qt.sh --force   rebuild it
# QMO_WIN_QT overrides the directory (the toolchain file reads the same variable; its
# name must hold "qt-<version>-"), QMO_WIN_QT_JOBS the parallel jobs (all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
# One name for the directory, written in the toolchain file.
default_dir=$(sed -n 's/^set(QMO_WIN_QT_DEFAULT "\(.*\)")$/\1/p' "$toolchain")
qt_dir=${QMO_WIN_QT:-$default_dir}
stamp=$qt_dir/qmoview-qt.stamp

if [ "${1:-}" != "--force" ] && [ -f "$stamp" ]; then
  echo "$qt_dir"
  exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# The toolchain, and the host's Qt whose tools (moc, rcc, uic) the cross build uses.
pkgs=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
      cmake ninja-build qt6-base-dev qt6-base-dev-tools dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_get update -q
  apt_get install -y -q "${missing[@]}"
fi

# The source is the version of the host's Qt, so that its tools fit.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
case "$qt_dir" in
  *"qt-$upstream-"*) ;;
  *) echo "build-windows-qt.sh: the host's Qt is $version, $qt_dir is for another version" >&2; exit 1 ;;
esac

# A deb-src entry for the mirror the machine's apt sources already use.
src_list=/etc/apt/sources.list.d/qmoview-src.sources
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $version\$"; then
  . /etc/os-release
  mirror=$(grep -rhoE '(https?|file)://[^ ]+' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
             /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v -- '-security' | grep -E '/debian/?$' | head -n1 || true)
  mirror=${mirror:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" "$VERSION_CODENAME" "$VERSION_CODENAME" | $sudo tee "$src_list" >/dev/null
  apt_get update -q
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qmoview-qt.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source -q "qt6-base=$version" >/dev/null
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)

# Static, release, only the modules the programs use. Debian's source lacks wintab and
# iaccessible2, hence no tablet events and no accessibility. Network stays in for the
# local socket (a named pipe on Windows).
start=$(date +%s)
QMO_WIN_QT=none cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$qt_dir" \
  -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=OFF \
  -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_vulkan=OFF -DFEATURE_system_zlib=ON \
  -DINPUT_opengl=desktop \
  >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "${QMO_WIN_QT_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; exit 1; }
$sudo rm -rf "$qt_dir"
$sudo cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log" >&2; exit 1; }
for lib in Core Gui Widgets OpenGL Network Test; do
  [ -f "$qt_dir/lib/libQt6$lib.a" ] || { echo "build-windows-qt.sh: libQt6$lib.a was not built" >&2; exit 1; }
done
[ -f "$qt_dir/plugins/platforms/libqwindows.a" ] || { echo "build-windows-qt.sh: the Windows platform plugin was not built" >&2; exit 1; }
end=$(date +%s)
printf 'qt6-base %s\nbuilt %s in %d s on %d cores\n' "$version" "$(date -u +%FT%TZ)" $((end - start)) "$(nproc)" \
  | $sudo tee "$stamp" >/dev/null
echo "$qt_dir"
