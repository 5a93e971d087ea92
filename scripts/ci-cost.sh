#!/usr/bin/env bash
# Measures what CI costs: runs .ci/run in a fresh clone of this checkout's HEAD with an empty
# compiler cache, as CI's cold figure, and prints its cost table. "--warm" then runs it once more
# in a second fresh clone that reuses the cache the first run filled.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
warm=0
[ "${1:-}" = "--warm" ] && warm=1
work="$(mktemp -d /tmp/orvanta_ci_cost_XXXXXX)"
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/ccache"

run_in_clone() {
  local clone="$work/$1"
  git clone -q "$repo" "$clone"
  echo "== $1 run in $clone"
  ccache --zero-stats >/dev/null 2>&1 || true
  (cd "$clone" && CI=true bash .ci/run < /dev/null > "$work/$1.log" 2>&1) || {
    echo "$1 run failed; its log ends:"
    tail -n 60 "$work/$1.log"
    return 1
  }
  sed -n '/^CI cost on/,$p' "$work/$1.log"
  # A warm run's misses name the sources whose cache key still depends on the clone's folder.
  ccache --show-stats 2>/dev/null | grep -E "^ *(Hits|Misses|Direct|Preprocessed)" || true
}

run_in_clone cold
[ "$warm" -eq 1 ] && run_in_clone warm
exit 0
