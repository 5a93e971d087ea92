#!/usr/bin/env bash
# CI's smoke step: the scenarios (tests/scenarios, the game played by ctest road by road, headless
# or in a window on an Xvfb server of their own), then the three runs of x-input-runs.sh that prove
# the real X input path (xdotool as the hand).
# "--scenarios" runs only the scenarios; names of x-input-runs.sh's runs as arguments run only
# those, without the scenarios (e.g. "run-smoke.sh close").
EXTRA_PACKAGES="xvfb xauth xdotool x11-apps python3-xlib"
source "$(dirname "$0")/common.sh"
install_missing_packages

# The whole tree: ctest reads the test lists of every suite.
build_preset default
if [ $# -eq 0 ] || [ "$1" = "--scenarios" ]; then
  echo "== scenarios"
  started=$(date +%s)
  # Each scenario is one game; two run side by side on CI's two cores.
  ctest --preset default -L scenario -j 2 --output-on-failure
  echo "scenarios took $(( $(date +%s) - started )) s"
  [ "${1:-}" = "--scenarios" ] && exit 0
fi
exec bash "$(dirname "$0")/x-input-runs.sh" "$@"
