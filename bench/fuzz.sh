#!/usr/bin/env bash
# Fuzzes each harness of fuzz/ with libFuzzer (Debian's clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a given time, starting from its seed corpus, and prints
# per harness: executions, executions per second, and findings (crashes, leaks, timeouts,
# broken invariants).
#   bench/fuzz.sh [SECONDS_PER_HARNESS] [HARNESS...]
# KELDRAN_FUZZ_RUNS=N ends each harness after N executions instead (the time then only
# bounds it). KELDRAN_FUZZ_TIMEOUT sets the seconds one input may take (default 10); a
# timeout is replayed once, and one that then runs in time is counted apart: on a busy
# machine a niced fuzzer can be kept waiting longer than any input takes.
# The clang build lives in build-fuzz/ (KELDRAN_FUZZ_BUILD); inputs found on the way go to
# a scratch corpus, so fuzz/corpus only changes by hand; findings stay in the output folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
harnesses=${*:-json_body query decimal_time manifest version}
build=${KELDRAN_FUZZ_BUILD:-$root/build-fuzz}
timeout=${KELDRAN_FUZZ_TIMEOUT:-10}
runs_limit=()
[ -n "${KELDRAN_FUZZ_RUNS:-}" ] && runs_limit=(-runs="$KELDRAN_FUZZ_RUNS")
out=$(mktemp -d /tmp/keldran-fuzz.XXXXXX)
command -v clang++ >/dev/null || { echo "clang is not installed (Debian package clang)" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDRAN_FUZZ=ON \
  -DKELDRAN_BUILD_HOST=OFF >/dev/null
targets=()
for harness in $harnesses; do targets+=("fuzz_$harness"); done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null

printf '%-14s %12s %10s %9s %s\n' harness executions exec/s findings "timeouts that replay in time"
for harness in $harnesses; do
  scratch=$out/$harness-corpus
  mkdir -p "$scratch" "$out/$harness-findings"
  log=$out/$harness.log
  "$build/bin/fuzz_$harness" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 -timeout="$timeout" "${runs_limit[@]}" \
    -artifact_prefix="$out/$harness-findings/" "$scratch" "$root/fuzz/corpus/$harness" >"$log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  findings=$(find "$out/$harness-findings" -type f | wc -l)
  replayed=0
  for unit in "$out/$harness-findings"/timeout-*; do
    [ -e "$unit" ] || continue
    "$build/bin/fuzz_$harness" -timeout="$timeout" "$unit" >/dev/null 2>&1 && replayed=$((replayed + 1))
  done
  printf '%-14s %12s %10s %9s %s\n' "$harness" "${runs:-?}" "${rate:-?}" "$findings" "$replayed"
done
echo "logs, scratch corpora and findings: $out"
