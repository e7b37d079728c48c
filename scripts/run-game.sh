#!/usr/bin/env bash
# Sets up, builds and runs the game. Extra arguments go to the game program (--headless, --window, --level N, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target game
exec ./build/release/app/game "$@"
