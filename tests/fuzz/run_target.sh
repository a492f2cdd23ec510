#!/bin/bash
# Runs one fuzz target for SECONDS from its seed corpus and prints one line,
# "<executions> <new inputs>".
#
#   run_target.sh PROGRAM SEEDS WORK SECONDS
#
# The seeds in the repository are only read: new inputs go to WORK/corpus,
# which later runs start from too. A failing input is kept as
# WORK/crash-<sha1> (or leak-, timeout-, oom-) and the run fails with the
# fuzzer's report; adding that file to SEEDS makes it a regression case.
set -euo pipefail
program=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus"
before=$(find "$work/corpus" -type f | wc -l)
if ! "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
after=$(find "$work/corpus" -type f | wc -l)
echo "$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log") $((after - before))"
