#!/usr/bin/env bash
# The install tree (`cmake --install` with DESTDIR and a prefix) and the Debian package
# built from a build directory: every file in place (the image modules where gdk-pixbuf
# and Qt look), the launcher and the AppStream file valid, the manual pages clean, the
# package's fields filled and lintian without errors.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
root="$tmp/root/usr"
app=io.github.qmoview.QmoView
# Where the toolkits look, as they say themselves, relative to /usr.
pixbuf_dir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
pixbuf_loader=${pixbuf_dir#/usr/}/libpixbufloader-gct.so
qt_plugin=${qt_plugins#/usr/}/imageformats/libqmoview-gct.so
tool_modules="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qmoview/qmotool-gui.so
              lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qmoview/qmotool-gl.so"
[ "$pixbuf_loader" != "$pixbuf_dir/libpixbufloader-gct.so" ] && [ "$qt_plugin" != "$qt_plugins/imageformats/libqmoview-gct.so" ] ||
  fail "the toolkits' module directories are not under /usr: $pixbuf_dir $qt_plugins"
for f in $pixbuf_loader $qt_plugin $tool_modules bin/qmoview bin/qmotool share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/scalable/apps/qmoview.svg share/icons/hicolor/256x256/apps/qmoview.png \
         share/man/man1/qmoview.1.gz share/man/man1/qmotool.1.gz \
         share/doc/qmoview/copyright share/doc/qmoview/changelog.gz \
         share/mime/packages/qmoview.xml share/thumbnailers/qmoview.thumbnailer; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
[ -x "$root/bin/qmoview" ] && [ -x "$root/bin/qmotool" ] || fail "programs not executable"
"$root/bin/qmotool" --version | grep -q "^qmotool " || fail "installed qmotool --version"
"$root/bin/qmoview" --version | grep -q "^qmoview " || fail "installed qmoview --version"
# The installed qmotool finds its QtGui part under the prefix, and needs it only there.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/qmotool" thumbnail -s 32 "$build/bin/airship.qmo" "$tmp/tool.png" ||
  fail "the installed qmotool's thumbnail"
file "$tmp/tool.png" | grep -q 'PNG image data, 32 x 32' || fail "the installed qmotool's thumbnail is no 32 px PNG"
! readelf -d "$root/bin/qmotool" | grep -q 'libQt6Gui' || fail "qmotool itself links QtGui"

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
# The installed loader registers with gdk-pixbuf's own tool and loads a texture; only
# the toolkits' entry points leave the modules.
"$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$root/$pixbuf_loader" >"$tmp/loaders.cache"
grep -q '^"image/x-gct" ""$' "$tmp/loaders.cache" || fail "gdk-pixbuf-query-loaders does not take the installed loader"
GDK_PIXBUF_MODULE_FILE="$tmp/loaders.cache" XDG_DATA_DIRS="$root/share:/usr/share" \
  gdk-pixbuf-thumbnailer -s 64 "$build/bin/mat/00022000.gct" "$tmp/gct.png" || fail "no thumbnail through the installed loader"
file "$tmp/gct.png" | grep -q 'PNG image data, 64 x 64' || fail "thumbnail through the installed loader"
[ "$(nm -D --defined-only "$root/$pixbuf_loader" | awk '{print $3}' | sort | xargs)" = "fill_info fill_vtable" ] ||
  fail "the loader exports more than fill_info and fill_vtable"
nm -D --defined-only "$root/$qt_plugin" | grep -q ' qt_plugin_instance$' || fail "the Qt plugin has no plugin instance"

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
field Depends | grep -q 'libgdk-pixbuf-2.0-0' || fail "shlibdeps found no gdk-pixbuf dependency: $(field Depends)"
# The instance socket is the system's own: QtNetwork and what it loads stay out of the start.
! field Depends | grep -q 'libqt6network6' || fail "the package depends on QtNetwork: $(field Depends)"
field Description | sed -n 2p | grep -q 'model files' || fail "no long description"
dpkg-deb -c "$deb" >"$tmp/contents"
for f in bin/qmoview bin/qmotool share/doc/qmoview/copyright share/applications/$app.desktop \
         share/mime/packages/qmoview.xml share/thumbnailers/qmoview.thumbnailer $pixbuf_loader $qt_plugin $tool_modules; do
  grep -q "\./usr/$f\$" "$tmp/contents" || fail "not in the package: /usr/$f"
done
lintian --fail-on error "$deb" 2>&1 | grep -v 'not recommended' >"$tmp/lintian.log" || true
if grep -q '^E:' "$tmp/lintian.log"; then cat "$tmp/lintian.log"; fail "lintian errors"; fi
lintian --fail-on error "$deb" >/dev/null 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }
echo "install tree and package: ok ($(basename "$deb"))"
