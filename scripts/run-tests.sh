#!/usr/bin/env bash
# Builds and runs every test suite with GCC. "--sanitize" runs them under ASan and UBSan
# instead, built with clang, so CI compiles everything with both; that build also holds the
# fuzz targets.
preset=default
# The SDL back end's test opens a real window, on a virtual X display when there is none.
EXTRA_PACKAGES="xvfb xauth"
if [ "${1:-}" = "--sanitize" ]; then
  preset=sanitize
  EXTRA_PACKAGES="$EXTRA_PACKAGES clang libclang-rt-14-dev"
fi
source "$(dirname "$0")/common.sh"
install_missing_packages
build_preset "$preset"
# Sanitizer frames are several times larger, and the archive stream is tested at its full
# nesting depth.
[ "$preset" = sanitize ] && ulimit -s 65536
display=()
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && display=(xvfb-run -a)
# A failing entry fails the run the first time: the tests wait on the game's ticks and trace
# lines, not on the wall clock, so a loaded machine makes them slower, never red. The scenarios
# play the whole game, one road each: the smoke step runs them (run-smoke.sh).
status=0
"${display[@]}" ctest --preset "$preset" -j "$(nproc)" -LE scenario || status=$?
# CI's cost table names the entries and programs the step's time went to.
[ "${CI:-}" = true ] && python3 scripts/ctest-costs.py "build/$preset"
exit "$status"
