#!/usr/bin/env bash
# Runs every benchmark program of an optimised build once, one after another, each output with
# the load average before and after it, into one folder: the run bench/README.md's table comes
# from. Build first: cmake --preset default -DORVANTA_BENCH_COMPILE_ONLY=OFF, then build the
# bench targets. The GL programs need a display: without one, run it under xvfb-run -a.
#   bench/run-all.sh [build folder] [output folder]
set -euo pipefail
build=${1:-build/default}
out=${2:-bench-run}
mkdir -p "$out"
{
  echo "started $(date -u +%FT%TZ) on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
} >"$out/machine.txt"
for program in "$build"/bench/*_bench; do
  name=$(basename "$program")
  {
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$program" 2>&1 || echo "exit $?"
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  } >"$out/$name.txt"
  echo "$name done"
done
echo "finished $(date -u +%FT%TZ)" >>"$out/machine.txt"
