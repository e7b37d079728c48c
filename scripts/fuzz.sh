#!/usr/bin/env bash
# Builds the fuzz targets of the asan preset (clang) and runs each for a bounded time, FUZZ_JOBS (2) at a time,
# starting from its seeds (tests/fuzz/corpus and content folders). Any crash, leak, sanitizer report or failed
# check fails the script; the input that caused it is kept under build/asan-clang/findings/<target>/.
#   bash scripts/fuzz.sh [seconds per target, default 30] [target name...]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

seconds=${1:-30}
shift || true
bash scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target fuzz_targets
list=build/asan-clang/tests/fuzz/fuzz_targets.txt
jobs=${FUZZ_JOBS:-2}

run_one() {
  local seconds=$1 exe=$2
  shift 2
  local name=${exe#fuzz_}
  local findings=build/asan-clang/findings/$name work
  work=$(mktemp -d)
  mkdir -p "$findings"
  # The first folder collects new inputs; the seed folders are only read.
  if build/asan-clang/tests/fuzz/"$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$@" > "$findings/log.txt" 2>&1; then
    echo "fuzz: $name: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$findings/log.txt" | grep -Eo '[0-9]+$') runs, no crash"
    rm -rf "$work"
  else
    echo "fuzz: $name FAILED; input kept in $findings/, log follows" >&2
    grep -E -A30 'ERROR|runtime error|deadly signal|Test unit written' "$findings/log.txt" | head -60 >&2
    rm -rf "$work"
    return 1
  fi
}
export -f run_one

status=0
while read -r exe seeds; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "${exe#fuzz_}"; then continue; fi
  echo "$seconds $exe $seeds"
done < "$list" | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ || status=1
exit $status
