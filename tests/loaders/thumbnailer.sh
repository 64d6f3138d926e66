#!/usr/bin/env bash
# gdk-pixbuf-thumbnailer (what GTK file managers run for image types) makes a thumbnail
# of a sample ".gct" through the build tree's loader, and fails cleanly on a cut file.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export GDK_PIXBUF_MODULE_FILE="$build/lib/gdk-pixbuf/loaders.cache"
export XDG_DATA_DIRS="$build/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

gct="$build/bin/mat/00022000.gct"
gdk-pixbuf-thumbnailer -s 128 "$gct" "$tmp/thumb.png" || fail "no thumbnail of $gct"
file "$tmp/thumb.png" | grep -q 'PNG image data, 128 x 128, 8-bit/color RGB' || fail "thumbnail: $(file "$tmp/thumb.png")"

head -c 100 "$gct" >"$tmp/cut.gct"
rc=0
gdk-pixbuf-thumbnailer -s 128 "$tmp/cut.gct" "$tmp/cut.png" 2>"$tmp/cut.err" || rc=$?
[ "$rc" -ne 0 ] || fail "a cut file thumbnailed"
[ "$rc" -lt 128 ] || fail "the thumbnailer crashed on a cut file (status $rc)"
grep -q 'Read beyond end of file' "$tmp/cut.err" || { cat "$tmp/cut.err"; fail "the reader's message not passed on"; }
[ ! -e "$tmp/cut.png" ] || fail "a thumbnail written for a cut file"
echo "gdk-pixbuf-thumbnailer: ok"
