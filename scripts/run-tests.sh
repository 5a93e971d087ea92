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
# CI gives a failing entry one more run: a few tests of real-time threads still fail now and
# then on a loaded machine (the closing notes list them); a fault that fails twice stays red.
repeat=()
[ "${CI:-}" = true ] && repeat=(--repeat until-pass:2)
# The scenarios play the whole game, one road each: the smoke step runs them (run-smoke.sh).
"${display[@]}" ctest --preset "$preset" -j "$(nproc)" -LE scenario "${repeat[@]}"
