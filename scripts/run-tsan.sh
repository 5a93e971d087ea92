#!/usr/bin/env bash
# Builds the threading tests, the platform's thread primitives' tests and the game under
# ThreadSanitizer (only those targets, to keep CI short) and runs them, the game on the demo
# data (a duel saved and loaded, then the skirmish played by the logic thread); any report fails
# the run. The build is
# unoptimised: it compiles a third faster, and the threading tests run for a fixed time, not a
# fixed amount of work.
# "--all" builds everything in the preset and runs the whole test suite instead.
EXTRA_PACKAGES="clang libclang-rt-14-dev"
[ "${1:-}" = "--all" ] && EXTRA_PACKAGES="$EXTRA_PACKAGES xvfb xauth"
source "$(dirname "$0")/common.sh"
install_missing_packages
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
export ORVANTA_VIDEO=headless
if [ "${1:-}" = "--all" ]; then
  build_preset tsan
  # The GL tests draw on Mesa's software rasteriser: llvmpipe's own threads and its JIT's
  # nested locks (uninstrumented) trip the sanitizer, softpipe draws the same on one thread.
  export GALLIUM_DRIVER=softpipe
  display=()
  [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && display=(xvfb-run -a)
  "${display[@]}" ctest --test-dir build/tsan -j "$(nproc)" --output-on-failure
  exit
fi
build_preset tsan threading_tests thread_primitive_tests orvanta
build/tsan/tests/threading_tests
build/tsan/tests/thread_primitive_tests

# The game itself on the demo data: its start, a mission with the logic thread stepping, a
# saved game loaded into it, a few hundred frames and the quit. The data tool is the GCC
# build's (the test step made it), as the data does not depend on the build.
demoTool="${ORVANTA_DEMO_TOOL:-$PWD/build/default/tools/make_demo_data}"
[ -x "$demoTool" ] || { build_preset default make_demo_data; demoTool="$PWD/build/default/tools/make_demo_data"; }
# play_under_tsan TITLE FOLDER SCRIPT LINE...: the game on a fresh demo data set in FOLDER, its
# console script SCRIPT, with the words of GAME_ARGUMENTS on its command line; it must end well
# with each LINE in its trace log.
play_under_tsan() {
  local title="$1" folder="$2" script="$3"
  shift 3
  "$demoTool" --settings "$folder/config" --output-dir "$folder/out" "$folder/data" > /dev/null
  printf '%s' "$script" > "$folder/data/autoexec.con"
  echo "== $title under ThreadSanitizer"
  local status=0 trace missing="" arguments=()
  read -r -a arguments <<< "${GAME_ARGUMENTS:-}"
  ORVANTA_CONFIG_DIR="$folder/config" \
    timeout 600 build/tsan/src/app/orvanta "${arguments[@]}" > "$folder/output.txt" 2>&1 || status=$?
  trace="$(ls "$folder"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  for line in "$@" "Shutdown complete"; do
    [ -n "$trace" ] && grep -q "$line" "$trace" || missing="$missing [$line]"
  done
  if [ "$status" -ne 0 ] || [ -n "$missing" ]; then
    echo "$title under ThreadSanitizer failed (exit $status), missing:$missing"
    cat "$folder/output.txt"
    [ -n "$trace" ] && cat "$trace"
    exit 1
  fi
  echo "no reports"
}

root="$(mktemp -d /tmp/orvanta_tsan_XXXXXX)"
skirmish="$(mktemp -d /tmp/orvanta_tsan_XXXXXX)"
trap 'rm -rf "$root" "$skirmish"' EXIT
play_under_tsan "the game: start, load, frames, quit" "$root" \
  $'FixedSaveStamps 1\nStartGame DemoDuel\nRunTicks 100\nSaveGame Save\\tsan.sav tsan\nLoadGame Save\\tsan.sav\nQuitAfterFrames 300\n' \
  "Loaded Save.tsan.sav: 1"
# The demo skirmish with the logic thread stepping beside the frames (no tick run by the console),
# headless, until its tick 2,500: the interface, sounds and textures the logic thread touches. The
# player profile chosen on the command line applies its settings once the script's game ticks.
# On the way, console lines at a frame's start change what the passes read: the volumes (General
# 0 stops every voice), the autosave's period (a save every minute of play) and the interface's
# layout (every game window made anew, the tab bar and the command popup with them). The logic
# clock runs five times faster, so the passes follow each other as fast as the sanitized build
# steps them: the 2,500 ticks take about a minute instead of two and a half.
skirmishLines=$'LogicClockScale 5\nFixedSaveStamps 1\nStartGame DemoSkirmish\nQuitAtTick 2500\n'
skirmishLines+=$'AtTick 1 SetOption FXVolume 200\n'
for line in "EnviromentVolume 100" "AutosaveTime 1" "InterfaceScheme Default 1 1 0" "GeneralVolume 0" \
            "GeneralVolume 255" "InterfaceScheme Default 0 1 0"; do
  skirmishLines+="WaitTicks 150"$'\n'"AfterInput SetOption $line"$'\n'
done
GAME_ARGUMENTS="-player Tsan" play_under_tsan "the demo skirmish" "$skirmish" "$skirmishLines" \
  "Started Levels.DemoSkirmish.mis: 1" 'SetOption("FXVolume 200") -> 1' \
  'SetOption("InterfaceScheme Default 0 1 0") -> 1' "Game saved automatically" "Quit after tick"

# The network game under ThreadSanitizer: the soak's short form (four peers on 127.0.0.1 behind
# their fault relays, 2,000 ticks, no events) with this build's game. The test that drives the
# peers is the GCC build's (the test step made it); a report ends a peer with status 66, which
# fails it. The peers' logs stay in build/tsan/soak-logs.
soakTest="${ORVANTA_SOAK_TEST:-$PWD/build/default/tests/net_tests}"
[ -x "$soakTest" ] || { build_preset default net_tests make_demo_data orvanta; soakTest="$PWD/build/default/tests/net_tests"; }
echo "== four peers of a network game under ThreadSanitizer"
ORVANTA_SOAK_GAME="$PWD/build/tsan/src/app/orvanta" ORVANTA_SOAK_LOGS="$PWD/build/tsan/soak-logs" \
  "$soakTest" --gtest_filter='SoakTest.FourPeers*' --gtest_brief=1
