#!/usr/bin/env bash
# Runs a command on its own Xvfb server managed by openbox, as on a desktop: frames,
# stacking layers and moves answered later are what the window tests must survive.
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  command -v openbox >/dev/null || { echo "openbox is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$@"
fi
shift
ready=$(mktemp -u)
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do [ -e "$ready" ] && break; sleep 0.1; done
if [ ! -e "$ready" ]; then echo "openbox did not start" >&2; kill "$wm"; exit 1; fi
rm -f "$ready"
rc=0
"$@" || rc=$?
kill "$wm"
wait "$wm" 2>/dev/null || true
exit $rc
