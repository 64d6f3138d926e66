#!/usr/bin/env bash
# The install tree (`cmake --install` with DESTDIR and a prefix) and the Debian package
# built from a build directory: every file in place, the launcher and the AppStream
# file valid, the manual pages clean, the package's fields filled and lintian without
# errors.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
root="$tmp/root/usr"
app=io.github.qmoview.QmoView
for f in bin/qmoview bin/qmotool share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/scalable/apps/qmoview.svg share/icons/hicolor/256x256/apps/qmoview.png \
         share/man/man1/qmoview.1.gz share/man/man1/qmotool.1.gz \
         share/doc/qmoview/copyright share/doc/qmoview/changelog.gz \
         share/mime/packages/qmoview.xml share/thumbnailers/qmoview.thumbnailer; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
[ -x "$root/bin/qmoview" ] && [ -x "$root/bin/qmotool" ] || fail "programs not executable"
"$root/bin/qmotool" --version | grep -q "^qmotool " || fail "installed qmotool --version"
"$root/bin/qmoview" --version | grep -q "^qmoview " || fail "installed qmoview --version"

desktop="$root/share/applications/$app.desktop"
# SingleMainWindow (entry format 1.5) is newer than Debian 12's validator: its one
# complaint about that key is let through, any other fails.
desktop-file-validate "$desktop" >"$tmp/dfv.log" 2>&1 || true
if grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending the format' "$tmp/dfv.log" | grep -q .; then
  cat "$tmp/dfv.log"; fail "desktop-file-validate"; fi
grep -qx 'SingleMainWindow=true' "$desktop" || fail "launcher SingleMainWindow"
grep -qx 'Exec=qmoview %f' "$desktop" || fail "launcher Exec"
grep -qx 'MimeType=model/x-qmo;' "$desktop" || fail "launcher MimeType"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" >"$tmp/as.log" 2>&1 || {
  cat "$tmp/as.log"; fail "appstreamcli validate"; }
# The MIME package builds a database that knows the model type and its glob.
update-mime-database "$root/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -q '\*\.qmo' "$root/share/mime/model/x-qmo.xml" 2>/dev/null || grep -q 'model/x-qmo:\*\.qmo' "$root/share/mime/globs" ||
  fail "the MIME database lacks model/x-qmo"
grep -qx 'TryExec=qmotool' "$root/share/thumbnailers/qmoview.thumbnailer" || fail "thumbnailer entry"
file "$root/share/icons/hicolor/256x256/apps/qmoview.png" | grep -q 'PNG image data, 256 x 256' || fail "PNG icon size"

# Manual pages: render without warnings, and name every option and subcommand --help names.
for prog in qmoview qmotool; do
  page="$root/share/man/man1/$prog.1.gz"
  MANWIDTH=250 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$tmp/$prog.txt" 2>"$tmp/$prog.err" || fail "man $prog"
  [ ! -s "$tmp/$prog.err" ] || { cat "$tmp/$prog.err"; fail "man $prog warns"; }
  # The footer shows its source whole: "PROG VERSION", not a cut --version line.
  version=$("$root/bin/$prog" --version | sed -nE "s/^$prog ([^ ]+).*/\\1/p")
  tail -n 1 "$tmp/$prog.txt" | grep -qE "^$prog $version +[A-Z][a-z]+ [0-9]{4} +${prog^^}\\(1\\)$" ||
    { tail -n 1 "$tmp/$prog.txt"; fail "$prog(1) footer"; }
  sed -n '/^OPTIONS$/,/^[A-Z]/p' "$tmp/$prog.txt" >"$tmp/$prog.options"
  for word in $("$root/bin/$prog" --help | grep -oE -- '(^|[][ |(,])--?[a-zA-Z][a-zA-Z-]*' | sed -E 's/^[][ |(,]//' | sort -u); do
    grep -q -- "$word" "$tmp/$prog.txt" || fail "$prog(1) lacks $word"
    # ... and each has an entry of its own under OPTIONS.
    grep -qE -- "^ +(-[a-zA-Z-]+, )*$word( |,|$)" "$tmp/$prog.options" || fail "$prog(1) has no OPTIONS entry for $word"
  done
done
for cmd in $("$root/bin/qmotool" --help | sed -nE 's/^(Usage:|  or:|      ) *qmotool ([a-z]+).*/\2/p'); do
  grep -q "qmotool $cmd" "$tmp/qmotool.txt" || fail "qmotool(1) lacks the command $cmd"
done

# The package.
cpack -G DEB -B "$tmp/pkg" --config "$build/CPackConfig.cmake" >/dev/null 2>"$tmp/cpack.err" || {
  cat "$tmp/cpack.err"; fail "cpack"; }
deb=$(ls "$tmp"/pkg/qmoview_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qmoview ] || fail "Package field"
[ "$(field Section)" = graphics ] || fail "Section field"
field Depends | grep -q 'libqt6widgets6' || fail "shlibdeps found no Qt dependency: $(field Depends)"
field Depends | grep -q 'qt6-qpa-plugins' || fail "Depends lacks the platform plugins"
field Description | sed -n 2p | grep -q 'model files' || fail "no long description"
dpkg-deb -c "$deb" >"$tmp/contents"
for f in bin/qmoview bin/qmotool share/doc/qmoview/copyright share/applications/$app.desktop \
         share/mime/packages/qmoview.xml share/thumbnailers/qmoview.thumbnailer; do
  grep -q "\./usr/$f\$" "$tmp/contents" || fail "not in the package: /usr/$f"
done
lintian --fail-on error "$deb" 2>&1 | grep -v 'not recommended' >"$tmp/lintian.log" || true
if grep -q '^E:' "$tmp/lintian.log"; then cat "$tmp/lintian.log"; fail "lintian errors"; fi
lintian --fail-on error "$deb" >/dev/null 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }
echo "install tree and package: ok ($(basename "$deb"))"
