#!/usr/bin/env bash
# Runs one Windows program under the build's Wine prefix and exits with its exit code:
# the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR, so that ctest, test discovery and
# custom commands run the .exe files they name.
. "$(dirname "$0")/wine-env.sh"
qmo_wine_run "$@"
