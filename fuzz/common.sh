# Sourced by .ci/run, plant.sh and long.sh: how every fuzz run is started.
# FUZZ_BUILD (default build-fuzz) is the clang build with -DQMO_FUZZ=ON.
FUZZ_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${FUZZ_BUILD:=build-fuzz}"

# Every sanitizer finding ends the run with a crash libFuzzer reports.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$FUZZ_SRC/../.ci/lsan.supp"

# The targets, as the build lists them.
fuzz_targets() { cat "$FUZZ_BUILD/fuzz_targets.txt"; }

# Options for target $1 with its seeds in $2: inputs up to a quarter past the largest
# seed (the seeds reach every limit and one past it), at least 4 KiB; its dictionary.
fuzz_options() {
  local t=$1 largest
  largest=$(find "$2" -type f -printf '%s\n' | sort -n | tail -1)
  local len=$(( ${largest:-0} + ${largest:-0} / 4 ))
  (( len < 4096 )) && len=4096
  echo -n "-max_len=$len -rss_limit_mb=2048 -timeout=10"
  [ -f "$FUZZ_SRC/dict/$t.dict" ] && echo -n " -dict=$FUZZ_SRC/dict/$t.dict"
  echo
}

# Fresh seed corpora in $1 from the fixture writers.
fuzz_seeds() { rm -rf "$1" && mkdir -p "$1" && "$FUZZ_BUILD/bin/make_seeds" "$1"; }
