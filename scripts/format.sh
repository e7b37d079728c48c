#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format-14 and .clang-format.
#   bash scripts/format.sh            rewrites the files in place
#   bash scripts/format.sh --check    changes nothing; fails and names the files that would change
#   bash scripts/format.sh [--check] file...   only those files
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
if [ $check -eq 0 ]; then
  printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 16 "$format" -i
  exit 0
fi
unformatted=()
for f in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$f" >/dev/null 2>&1; then unformatted+=("$f"); fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'format: would change %s\n' "${unformatted[@]}" >&2
  echo "format: ${#unformatted[@]} of ${#files[@]} files need bash scripts/format.sh" >&2
  exit 1
fi
echo "format: ${#files[@]} files formatted"
