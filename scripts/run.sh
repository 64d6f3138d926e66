#!/usr/bin/env bash
# Installs what is needed, builds, and starts the viewer on the sample game directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh qmoview qmotool sample_game
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "qmoview: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session" >&2
  exit 1
fi
cd build/bin
exec ./qmoview 0
