#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number of seconds (default 20).
# Usage: run-fuzzers.sh [seconds [target ...]]
EXTRA_PACKAGES="clang libclang-rt-14-dev"
source "$(dirname "$0")/common.sh"
seconds="${1:-20}"
install_missing_packages
build_preset fuzz fuzzers
# Targets named after the seconds run alone (default: all). New inputs go to build/fuzz/corpus;
# each target starts from its committed seeds (fuzz/seeds/<target>, made by make_fuzz_seeds).
shift $(( $# > 0 ? 1 : 0 ))
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=1 "$corpus" \
    "${seeds[@]}" 2>&1 | grep -E "DONE|ERROR|SUMMARY|deadly|stat::number_of_executed_units" | tail -n 5
done
