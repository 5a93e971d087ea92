#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number of seconds (default 20).
EXTRA_PACKAGES="clang libclang-rt-14-dev"
source "$(dirname "$0")/common.sh"
seconds="${1:-20}"
install_missing_packages
build_preset fuzz fuzzers
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  corpus="build/fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  echo "== $(basename "$target") for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
done
