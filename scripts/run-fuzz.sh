#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time and fails on a finding.
#
# usage: scripts/run-fuzz.sh BUILD_DIR
#   FUZZ_SECONDS  time per target (default 180)
#   FUZZ_RUNS     inputs per target, when fewer are wanted than the time allows
#   FUZZ_JOBS     targets run at once, one core each (default 1)
#   FUZZ_TARGETS  the targets to run, space-separated (default: all)
#   FUZZ_RSS_MB, FUZZ_MALLOC_MB, FUZZ_TIMEOUT  limits per input (resident
#                 memory, one allocation, seconds); the defaults leave room for
#                 the largest buffer a reader makes without pixel data to
#                 justify it (2 GiB of black around an EXR data window) and a
#                 cropped copy of it
#
# Each target's corpus grows in BUILD_DIR/fuzz-corpus/<target> from one run to
# the next; what it finds lands in BUILD_DIR/fuzz-findings/<target>/ and its
# output in BUILD_DIR/fuzz-logs/<target>.log.
set -euo pipefail

build=${1:?usage: run-fuzz.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-180}
jobs=${FUZZ_JOBS:-1}
rss=${FUZZ_RSS_MB:-4096}
malloc=${FUZZ_MALLOC_MB:-2560}
timeout=${FUZZ_TIMEOUT:-10}
runs=${FUZZ_RUNS:--1}

"$build/bin/write_fuzz_seeds" "$build/fuzz-seeds"
mkdir -p "$build/fuzz-logs"

run_target() {
  local name=$1 max_len=$2
  local corpus="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
  local log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$findings"
  local status=0
  "$build/bin/$name" -max_total_time="$seconds" -runs="$runs" -max_len="$max_len" -timeout="$timeout" \
    -rss_limit_mb="$rss" -malloc_limit_mb="$malloc" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$build/fuzz-seeds/$name" >"$log" 2>&1 || status=$?
  local execs rate cov
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if [[ $status -eq 0 ]]; then
    echo "INFO: $name: ${execs:-?} runs, ${rate:-?}/s, coverage ${cov:-?}, no finding"
  else
    echo "ERROR: $name found a fault (exit $status); its input is in $findings, its report in $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 || true
  fi
  return $status
}

targets=()
while read -r name max_len; do
  [[ -z "$name" ]] && continue
  if [[ -n "${FUZZ_TARGETS:-}" && " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  targets+=("$name:$max_len")
done <"$build/fuzz-targets.txt"

failed=0
running=0
for entry in "${targets[@]}"; do
  if [[ $running -ge $jobs ]]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "${entry%%:*}" "${entry##*:}" &
  running=$((running + 1))
done
while [[ $running -gt 0 ]]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
