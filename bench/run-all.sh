#!/usr/bin/env bash
# Runs every benchmark program of an optimised build once, one after another, each output with
# the load average before and after it, into one folder: the run bench/README.md's table comes
# from. Build first: cmake --preset default -DORVANTA_BENCH_COMPILE_ONLY=OFF, then build the
# bench targets. The GL programs need a display: without one, run it under xvfb-run -a.
#   bench/run-all.sh [build folder] [output folder] [program...]
# With programs named, only those run (so a long one can run on its own beside the rest).
# Each program's figures also go to <name>.json, from which scripts/bench-table.py writes the
# table of bench/README.md.
set -euo pipefail
build=${1:-build/default}
out=${2:-bench-run}
shift $(( $# < 2 ? $# : 2 ))
programs=("$@")
mkdir -p "$out"
{
  echo "started $(date -u +%FT%TZ) on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
} >>"$out/machine.txt"
[ ${#programs[@]} -eq 0 ] && programs=($(cd "$build/bench" && ls -- *_bench))
for name in "${programs[@]}"; do
  program="$build/bench/$name"
  {
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$program" --benchmark_out="$out/$name.json" --benchmark_out_format=json 2>&1 || echo "exit $?"
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  } >"$out/$name.txt"
  echo "$name done"
done
echo "finished $(date -u +%FT%TZ)" >>"$out/machine.txt"
