#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (clang, ASan and UBSan, the libraries with
# coverage) and runs each for a fixed number of seconds (default 20), side by side.
# Usage: run-fuzzers.sh [seconds [target ...]]
#        run-fuzzers.sh --budget SECONDS: the seconds shared by all targets (3 at least each), so
#        that the run's cost stays put as targets are added.
EXTRA_PACKAGES="clang libclang-rt-14-dev"
source "$(dirname "$0")/common.sh"
budget=""
if [ "${1:-}" = "--budget" ]; then
  budget="${2:?--budget needs a number of seconds}"
  shift
fi
seconds="${1:-20}"
install_missing_packages
build_preset sanitize fuzzers
if [ -n "$budget" ]; then
  targets=(build/sanitize/fuzz/fuzz_*)
  seconds=$(( budget / ${#targets[@]} ))
  [ "$seconds" -lt 3 ] && seconds=3
  echo "Fuzzing budget ${budget}s over ${#targets[@]} targets: ${seconds}s each"
fi
# Targets named after the seconds run alone (default: all). New inputs go to
# build/sanitize/corpus; each target starts from its committed seeds (fuzz/seeds/<target>, made
# by make_fuzz_seeds).
shift $(( $# > 0 ? 1 : 0 ))

# One target; its last lines are printed when it ends.
run_target() {
  local target="$1" name
  name="$(basename "$target")"
  local corpus="build/sanitize/corpus/$name" seeds=() output
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if ! output="$("$target" -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=1 \
      "$corpus" "${seeds[@]}" 2>&1)"; then
    echo "== $name failed"
    echo "$output" | tail -n 40
    return 1
  fi
  echo "== $name for ${seconds}s"
  echo "$output" | grep -E "DONE|ERROR|SUMMARY|deadly|stat::number_of_executed_units" | tail -n 5
}

pids=()
for target in build/sanitize/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
  run_target "$target" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
