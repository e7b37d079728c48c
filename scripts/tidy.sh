#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the platform and common sources, with the compile commands
# of the release build (configured here when missing). Any finding fails the script.
#   bash scripts/tidy.sh [file...]
set -euo pipefail
cd "$(dirname "$0")/.."
tidy=clang-tidy-14
if [ ! -f build/release/compile_commands.json ]; then
  cmake --preset release >/dev/null
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'platform/*.cpp' 'common/*.cpp')
fi
log=$(mktemp)
status=0
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 "$tidy" -p build/release --quiet > "$log" 2>&1 || status=1
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
rm -f "$log"
if [ $status -ne 0 ]; then
  echo "tidy: findings above (checks in .clang-tidy)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
