#!/usr/bin/env bash
# CI's smoke step: the scenarios (tests/scenarios, the game played by ctest road by road, headless
# or in a window on an Xvfb server of their own), the three runs of x-input-runs.sh that prove the
# real X input path, then the runs of smoke-runs.sh that are not scenarios yet (real X input
# through xdotool, sound, several copies of the game).
# Names of smoke-runs.sh's run functions as arguments run only those, without the scenarios
# (e.g. "run-smoke.sh run_sound_probe"); "--scenarios" runs only the scenarios.
EXTRA_PACKAGES="xvfb xauth xdotool x11-apps python3-xlib"
source "$(dirname "$0")/common.sh"
install_missing_packages

if [ $# -eq 0 ] || [ "$1" = "--scenarios" ]; then
  # The whole tree: ctest reads the test lists of every suite.
  build_preset default
  echo "== scenarios"
  started=$(date +%s)
  # Each scenario is one game; two run side by side on CI's two cores.
  ctest --preset default -L scenario -j 2 --output-on-failure
  echo "scenarios took $(( $(date +%s) - started )) s"
  [ "${1:-}" = "--scenarios" ] && exit 0
  # The real X input path: a click, typing and a window's close by xdotool.
  bash "$(dirname "$0")/x-input-runs.sh"
fi
exec bash "$(dirname "$0")/smoke-runs.sh" "$@"
