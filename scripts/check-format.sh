#!/usr/bin/env bash
# Fails when a tracked C/C++ or interface source strays from the committed layout
# (.clang-format at the root, ui/.prettierrc.json, Ruff's settings in scripts/ruff.mjs),
# or a shell script fails shellcheck, or a Python file fails Ruff's lint.
# `--fix` rewrites the formatted files instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${sources[@]}"
  (cd ui && npx prettier --write . --log-level warn)
  node scripts/ruff.mjs --fix
  exit 0
fi
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck "${scripts[@]}"
(cd ui && npx prettier --check . --log-level warn)
node scripts/ruff.mjs
echo "Formatting is as committed."
