#!/usr/bin/env bash
# Runs the window and desktop roads (the CTest tests host_window* and desktop_*) ROUNDS
# times in a row while stress-ng keeps two cores busy, and prints each round's failures
# and the total: the roads must pass on a busy machine, not only on an idle one.
#   bench/roads-under-stress.sh [ROUNDS] [CTEST_PATTERN]
# Needs a build in build/ (KELDRAN_BUILD) and the packages of scripts/deps/bench/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-10}
pattern=${2:-^(host_window|desktop_)}
build=${KELDRAN_BUILD:-$root/build}
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

while read -r pkg; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$pkg"
done < <(grep -hv '^\s*#' "$root"/scripts/deps/bench/*.txt | awk 'NF')

out=$(mktemp -d /tmp/keldran-roads-stress.XXXXXX)
stress-ng --cpu 2 --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true' EXIT

failed_rounds=0
for round in $(seq 1 "$rounds"); do
  started=$(date +%s)
  if ctest --test-dir "$build" -R "$pattern" --output-on-failure >"$out/round-$round.log" 2>&1; then
    result="passed"
  else
    result="FAILED: $(grep -E '^\s+[0-9]+ - ' "$out/round-$round.log" | sed 's/^ *//' | tr '\n' ' ')"
    failed_rounds=$((failed_rounds + 1))
  fi
  tests=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' "$out/round-$round.log")
  echo "round $round: ${tests:-?} roads, $(($(date +%s) - started)) s, $result"
done
echo "$((rounds - failed_rounds)) of $rounds rounds passed under stress-ng --cpu 2; logs in $out"
[ "$failed_rounds" -eq 0 ]
