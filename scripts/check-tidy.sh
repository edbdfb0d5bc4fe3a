#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the root) on the C++ sources a change touches: those the
# working tree changes against HEAD, and those the last commit changed unless it is a merge
# (what a merge brings was checked on its branch). Needs a configured build/
# (compile_commands.json). Any finding fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${KELDRAN_BUILD:-$root/build}
mapfile -t changed < <(
  {
    git diff --name-only HEAD
    if [ "$(git rev-list --parents -n 1 HEAD | wc -w)" -eq 2 ]; then git diff --name-only HEAD~1 HEAD; fi
  } | sort -u | grep -E '^(common|host|service|updater)/.*\.cpp$' || true
)
sources=()
for file in "${changed[@]}"; do
  # Only files that still exist and that the build compiles have a compile command.
  [ -f "$file" ] && grep -q "\"file\": \".*/$file\"" "$build/compile_commands.json" && sources+=("$file")
done
if [ ${#sources[@]} -eq 0 ]; then
  echo "clang-tidy: no changed C++ source"
  exit 0
fi
echo "clang-tidy: ${sources[*]}"
# The compile commands are GCC's: clang does not know some of its warning options.
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option
