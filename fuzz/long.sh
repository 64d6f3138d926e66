#!/usr/bin/env bash
# A long campaign: runs every fuzz target in turn on WORKERS workers (default 6), for
# MINUTES of wall time in all (split evenly between the targets), then prints each
# target's total executions, coverage and findings.
# Usage: fuzz/long.sh MINUTES [WORKERS] [TARGET...]
# Needs the fuzz build (FUZZ_BUILD, default build-fuzz). Corpora persist in
# $FUZZ_BUILD/long/corpus/<target> from one campaign to the next; findings go to
# $FUZZ_BUILD/long/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/common.sh
minutes=${1:?usage: fuzz/long.sh MINUTES [WORKERS] [TARGET...]}
workers=${2:-6}
shift $(( $# >= 2 ? 2 : 1 ))
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(fuzz_targets); fi
seconds=$(( minutes * 60 / ${#targets[@]} ))
out=$FUZZ_BUILD/long
fuzz_seeds "$out/seeds"
echo "${#targets[@]} targets, $seconds s each on $workers workers"

report=()
for t in "${targets[@]}"; do
  logs=$out/logs/$t
  rm -rf "$logs" && mkdir -p "$logs" "$out/corpus/$t" "$out/artifacts/$t"
  before=$(find "$out/artifacts/$t" -type f | wc -l)
  options=$(fuzz_options "$t" "$out/seeds/$t")
  # Each job runs for the whole time; -reload shares what the others found.
  # shellcheck disable=SC2086
  (cd "$logs" && "$OLDPWD/$FUZZ_BUILD/bin/fuzz_$t" -jobs="$workers" -workers="$workers" \
     -max_total_time="$seconds" -reload=30 $options -print_final_stats=1 \
     -artifact_prefix="$OLDPWD/$out/artifacts/$t/" "$OLDPWD/$out/corpus/$t" "$OLDPWD/$out/seeds/$t" \
     >/dev/null 2>&1) || true
  execs=0 cov=0 ft=0
  for f in "$logs"/fuzz-*.log; do
    n=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$f" | grep -oE '[0-9]+$' || true)
    [ -z "$n" ] && n=$(grep -oE '^#[0-9]+' "$f" | tail -1 | tr -d '#')
    execs=$(( execs + ${n:-0} ))
    c=$(grep -oE 'cov: [0-9]+' "$f" | tail -1 | grep -oE '[0-9]+' || echo 0)
    g=$(grep -oE 'ft: [0-9]+' "$f" | tail -1 | grep -oE '[0-9]+' || echo 0)
    (( c > cov )) && cov=$c
    (( g > ft )) && ft=$g
  done
  findings=$(( $(find "$out/artifacts/$t" -type f | wc -l) - before ))
  corpus=$(find "$out/corpus/$t" -type f | wc -l)
  line=$(printf '%-13s %14d %10d %6d %7d %8d %8d' "$t" "$execs" $(( execs / seconds )) "$cov" "$ft" "$corpus" "$findings")
  echo "$line"
  report+=("$line")
done
echo
printf '%-13s %14s %10s %6s %7s %8s %8s\n' target executions exec/s cov ft corpus findings
printf '%s\n' "${report[@]}"
