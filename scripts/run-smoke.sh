#!/usr/bin/env bash
# Runs the game once headless and once under the SDL2 back end on a virtual X display, each
# with a fixture installation whose console script quits after a few frames; checks the exit
# status and the trace log. ORVANTA_GAME names a game binary to run instead of building one.
EXTRA_PACKAGES="xvfb xauth"
source "$(dirname "$0")/common.sh"
install_missing_packages
game="${ORVANTA_GAME:-}"
if [ -z "$game" ]; then
  build_preset default
  game="$PWD/build/default/src/app/orvanta"
fi

fixture="$(mktemp -d /tmp/orvanta_smoke_XXXXXX)"
trap 'rm -rf "$fixture"' EXIT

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
