#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (clang, ASan and UBSan, the libraries with
# coverage) and runs each for a fixed number of seconds (default 20).
EXTRA_PACKAGES="clang libclang-rt-14-dev"
source "$(dirname "$0")/common.sh"
seconds="${1:-20}"
install_missing_packages
build_preset sanitize fuzzers
# Targets run side by side, one per core; each prints its last lines when it ends.
run_target() {
  local target="$1" corpus="build/sanitize/corpus/$(basename "$1")"
  mkdir -p "$corpus"
  local output
  output="$("$target" -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=0 \
    "$corpus" 2>&1)" || { echo "== $(basename "$target") failed"; echo "$output" | tail -n 40; return 1; }
  echo "== $(basename "$target") for ${seconds}s"
  echo "$output" | tail -n 3
}
pids=()
for target in build/sanitize/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
  run_target "$target" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
