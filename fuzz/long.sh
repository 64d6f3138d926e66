#!/usr/bin/env bash
# A long campaign: runs the fuzz targets one after another on WORKERS workers
# (default 6) for MINUTES of wall time in all, then prints each target's executions,
# coverage and findings.
# Usage: fuzz/long.sh [-n EXECUTIONS] MINUTES [WORKERS] [TARGET...]
#   -n EXECUTIONS  a target stops once it has run this many inputs; the time it leaves
#                  goes to the targets after it (so name the fast ones first)
# Each target's time is two phases over one corpus. The limits phase (LIMITS_PERCENT,
# default 10, of its time) lets inputs grow to a quarter past the largest seed, which
# reach every table, slot and chunk limit. The bulk phase caps inputs at BULK_LEN bytes
# (default 4096), where the formats' structure is, at several times the speed.
# Needs the fuzz build (FUZZ_BUILD, default build-fuzz). Corpora persist in
# $LONG_DIR/corpus/<target> (LONG_DIR defaults to $FUZZ_BUILD/long) from one campaign
# to the next; findings go to $LONG_DIR/artifacts/<target>/. Campaigns that run at the
# same time need LONG_DIRs of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/common.sh
usage="usage: fuzz/long.sh [-n EXECUTIONS] MINUTES [WORKERS] [TARGET...]"
goal=0
if [ "${1:-}" = "-n" ]; then goal=${2:?$usage}; shift 2; fi
minutes=${1:?$usage}
workers=${2:-6}
shift $(( $# >= 2 ? 2 : 1 ))
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(fuzz_targets); fi
limits_percent=${LIMITS_PERCENT:-10}
bulk_len=${BULK_LEN:-4096}
# Allocation stacks only add detail to a report; a kept finding replays with them.
export ASAN_OPTIONS="$ASAN_OPTIONS:malloc_context_size=0"

out=${LONG_DIR:-$FUZZ_BUILD/long}
mkdir -p "$out"
out=$(cd "$out" && pwd)
bin=$(cd "$FUZZ_BUILD/bin" && pwd)
fuzz_seeds "$out/seeds"
end=$(( $(date +%s) + minutes * 60 ))
echo "${#targets[@]} targets in $minutes minutes on $workers workers$( ((goal)) && echo ", up to $goal executions each" || true)"

# Sums the executions in the job logs of directory $1; sets execs, cov and ft.
tally() {
  execs=0
  local f n c g
  for f in "$1"/fuzz-*.log; do
    [ -f "$f" ] || continue
    n=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$f" | grep -oE '[0-9]+$' || true)
    [ -z "$n" ] && n=$(grep -oE '^#[0-9]+' "$f" | tail -1 | tr -d '#')
    execs=$(( execs + ${n:-0} ))
    c=$(grep -oE 'cov: [0-9]+' "$f" | tail -1 | grep -oE '[0-9]+' || echo 0)
    g=$(grep -oE 'ft: [0-9]+' "$f" | tail -1 | grep -oE '[0-9]+' || echo 0)
    (( c > cov )) && cov=$c
    (( g > ft )) && ft=$g
  done
  return 0
}

# Runs target $1 for $2 seconds in log directory $3 with extra options $4...
phase() {
  local t=$1 seconds=$2 logs=$3
  shift 3
  rm -rf "$logs" && mkdir -p "$logs"
  # Each job runs for the whole time; -reload shares what the others found.
  # shellcheck disable=SC2046
  (cd "$logs" && "$bin/fuzz_$t" -jobs="$workers" -workers="$workers" \
     -max_total_time="$seconds" -reload=30 $(fuzz_options "$t" "$out/seeds/$t") "$@" \
     -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" \
     "$out/corpus/$t" "$out/seeds/$t" >/dev/null 2>&1) || true
}

report=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  left=$(( ${#targets[@]} - i ))
  seconds=$(( (end - $(date +%s)) / left ))
  (( seconds < 10 )) && seconds=10
  start=$(date +%s)
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  before=$(find "$out/artifacts/$t" -type f | wc -l)
  cov=0 ft=0
  limits=$(( seconds * limits_percent / 100 ))
  (( limits < 5 )) && limits=5
  phase "$t" "$limits" "$out/logs/$t/limits"
  tally "$out/logs/$t/limits"
  limit_execs=$execs
  bulk_execs=0
  rest=$(( seconds - ($(date +%s) - start) ))
  if (( rest > 0 )) && { (( goal == 0 )) || (( limit_execs < goal )); }; then
    runs=()
    (( goal )) && runs=(-runs=$(( (goal - limit_execs + workers - 1) / workers )))
    phase "$t" "$rest" "$out/logs/$t/bulk" -max_len="$bulk_len" "${runs[@]}"
    tally "$out/logs/$t/bulk"
    bulk_execs=$execs
  fi
  took=$(( $(date +%s) - start ))
  (( took < 1 )) && took=1
  total=$(( limit_execs + bulk_execs ))
  findings=$(( $(find "$out/artifacts/$t" -type f | wc -l) - before ))
  corpus=$(find "$out/corpus/$t" -type f | wc -l)
  line=$(printf '%-13s %14d %12d %14d %7d %10d %6d %7d %8d %8d' "$t" "$total" "$limit_execs" "$bulk_execs" \
         "$took" $(( total / took )) "$cov" "$ft" "$corpus" "$findings")
  echo "$line"
  report+=("$line")
done
echo
printf '%-13s %14s %12s %14s %7s %10s %6s %7s %8s %8s\n' target executions "(limits" "bulk)" seconds exec/s \
  cov ft corpus findings
printf '%s\n' "${report[@]}"
