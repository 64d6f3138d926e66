#!/usr/bin/env bash
# Installs what is needed, builds, and starts the viewer on the sample game directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh qmoview qmotool sample_game
cd build/bin
exec ./qmoview 0
