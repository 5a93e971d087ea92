#!/usr/bin/env bash
# Runs the game once headless and once under the SDL2 back end on a virtual X display, each
# with a fixture installation whose console script quits after a few frames; checks the exit
# status and the trace log. ORVANTA_GAME names a game binary to run instead of building one.
EXTRA_PACKAGES="xvfb xauth"
source "$(dirname "$0")/common.sh"
install_missing_packages
game="${ORVANTA_GAME:-}"
fixtureTool="${ORVANTA_FIXTURE_TOOL:-}"
if [ -z "$game" ]; then
  build_preset default
  game="$PWD/build/default/src/app/orvanta"
fi
if [ -z "$fixtureTool" ]; then
  build_preset default make_session_fixture
  fixtureTool="$PWD/build/default/tools/make_session_fixture"
fi

fixture="$(mktemp -d /tmp/orvanta_smoke_XXXXXX)"
trap 'rm -rf "$fixture"' EXIT

# settings ROOT OUTPUT: a machine scope naming ROOT/data and the output folder ROOT/OUTPUT,
# which DataPath also names (as the README says), so what one run writes the next one finds.
write_settings() {
  local root="$1" output="$2"
  local gameRoot="Z:${root//\//\\\\}"
  local dataPath="${gameRoot}\\\\data/>"
  [ "$output" != data ] && dataPath="${dataPath};${gameRoot}\\\\${output}/>"
  cat <<REG
REGEDIT4

[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]
"DataPath"="${dataPath}"
"OutputDir"="${gameRoot}\\\\${output}"
REG
}

# A whole session through the console: a game on the fixture mission, 100 ticks, a save, its
# load and a second save, which must equal the first byte for byte.
run_session() {
  local root="$fixture/session"
  mkdir -p "$root/config" "$root/fixture-config" "$root/data" "$root/out"
  write_settings "$root" data > "$root/fixture-config/machine.reg"
  write_settings "$root" out > "$root/config/machine.reg"
  ORVANTA_CONFIG_DIR="$root/fixture-config" "$fixtureTool" Smoke > /dev/null
  cat > "$root/data/autoexec.con" <<'CON'
FixedSaveStamps 1
StartGame Smoke
PauseGame 1
RunTicks 100
SaveGame Save\first.sav smoke
LoadGame Save\first.sav
SaveGame Save\second.sav smoke
Quit
CON
  echo "== smoke run: session"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless timeout 60 "$game" \
    > "$root/output.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Started Levels.Smoke.mis: 1" "$trace" \
      || ! grep -q "Loaded Save.first.sav: 1" "$trace" || ! grep -q "Shutdown complete" "$trace" \
      || ! cmp "$root/out/Save/first.sav" "$root/out/Save/second.sav"; then
    echo "smoke run session failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "saves equal: $(stat -c %s "$root/out/Save/first.sav") bytes"

  # The next run finds the first run's save.
  cat > "$root/data/autoexec.con" <<'CON'
FixedSaveStamps 1
LoadGame Save\first.sav
SaveGame Save\third.sav smoke
Quit
CON
  echo "== smoke run: the save in the next run"
  rm -f "$root"/out/*-Trace.txt
  status=0
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_VIDEO=headless timeout 60 "$game" \
    > "$root/output.txt" 2>&1 || status=$?
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Loaded Save.first.sav: 1" "$trace" \
      || ! cmp "$root/out/Save/first.sav" "$root/out/Save/third.sav"; then
    echo "smoke run next session failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  echo "the next run loaded the save and saved it again alike"
}

run_once() {
  local name="$1"
  shift
  local root="$fixture/$name"
  mkdir -p "$root/config" "$root/data" "$root/out"
  local gameRoot="Z:${root//\//\\\\}"
  cat > "$root/config/machine.reg" <<REG
REGEDIT4

[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]
"DataPath"="${gameRoot}\\\\data/>"
"OutputDir"="${gameRoot}\\\\out"
REG
  printf 'QuitAfterFrames 30\n' > "$root/data/autoexec.con"
  echo "== smoke run: $name"
  local status=0
  ORVANTA_CONFIG_DIR="$root/config" timeout 120 "$@" "$game" > "$root/output.txt" 2>&1 || status=$?
  local trace
  trace="$(ls "$root"/out/*-Trace.txt 2>/dev/null | head -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$trace" ] || ! grep -q "Game mode 4" "$trace" \
      || ! grep -q "Shutdown complete" "$trace"; then
    echo "smoke run $name failed (exit $status)"
    cat "$root/output.txt"
    [ -n "$trace" ] && cat "$trace"
    return 1
  fi
  grep "Video back end" "$trace"
}

run_once headless env ORVANTA_VIDEO=headless
run_once sdl xvfb-run -a env ORVANTA_VIDEO=sdl
run_session
