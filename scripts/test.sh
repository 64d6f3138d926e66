#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (the GL and GUI ones on Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
