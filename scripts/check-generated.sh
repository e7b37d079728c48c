#!/usr/bin/env bash
# The scenes, templates, graphs and sounds that tools/make_level.py writes are the ones in content/: a change to
# the generator that was not run (or a hand edit of a generated file) fails here. The check regenerates in place
# and compares every file of content/ before and after; run it on a clean tree to leave nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."
sums() { find content -type f -print0 | sort -z | xargs -0 sha1sum; }
before=$(mktemp)
after=$(mktemp)
sums > "$before"
python3 tools/make_level.py
sums > "$after"
if ! cmp -s "$before" "$after"; then
  echo "check-generated: content/ differs from what tools/make_level.py writes (now rewritten):" >&2
  diff "$before" "$after" | grep -E '^[<>]' | awk '{print $1, $3}' | sort -k2 -u >&2 || true
  exit 1
fi
echo "check-generated: content/ is what the generator writes"
