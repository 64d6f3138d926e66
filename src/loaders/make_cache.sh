#!/bin/sh
# make_cache.sh QUERY_LOADERS MODULE CACHE: the loader cache for one module, or a failure
# when the query tool could not load it (it would only leave the entry out).
set -eu
"$1" "$2" >"$3.tmp"
grep -q '^"gct"' "$3.tmp" || { echo "gdk-pixbuf-query-loaders did not load $2" >&2; rm -f "$3.tmp"; exit 1; }
mv "$3.tmp" "$3"
