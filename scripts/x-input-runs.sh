#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The three runs that prove the real X input path: the game in its SDL2 window on an Xvfb server
# of the run's own, xdotool as the hand (the scenarios, tests/scenarios, give the game its input
# through the console instead). Each waits on the game's trace lines.
#   click   `run-game.sh --demo --lobby`: the server selection's Loopback row and Connect clicked
#           by the mouse open the login screen; the game ended, no lobby server is left running.
#   typing  the demo duel's chat entry: Return, "TickRate 25" typed and Return run the command.
#   close   the demo duel's window closed by xdotool (destroyed under the game): the display is
#           lost and the game ends through its shutdown, says so and exits with status 3.
# Called by run-smoke.sh after the scenarios, on its build; names of runs as arguments run only
# those. ORVANTA_GAME, ORVANTA_DEMO_TOOL, ORVANTA_LOBBY_SERVER and ORVANTA_LOBBY_PROBE name the
# programs, as for run-game.sh.
EXTRA_PACKAGES="xvfb xauth xdotool"
source "$(dirname "$0")/common.sh"
install_missing_packages
export ORVANTA_GAME="${ORVANTA_GAME:-$PWD/build/default/src/app/orvanta}"
export ORVANTA_DEMO_TOOL="${ORVANTA_DEMO_TOOL:-$PWD/build/default/tools/make_demo_data}"
export ORVANTA_LOBBY_SERVER="${ORVANTA_LOBBY_SERVER:-$PWD/build/default/tools/lobby_server}"
export ORVANTA_LOBBY_PROBE="${ORVANTA_LOBBY_PROBE:-$PWD/build/default/tools/lobby_probe}"
work="$(mktemp -d /tmp/orvanta_x_input_XXXXXX)"
game="" server=""
# The game first, then its X server: a game whose display goes first is ended by Xlib's exit.
end_run() {
  local pid
  for pid in $game $server; do
    kill -s TERM "$pid" 2> /dev/null || :
    wait "$pid" 2> /dev/null || :
  done
  game="" server=""
}
trap 'end_run; rm -rf "$work"' EXIT
"$ORVANTA_DEMO_TOOL" "$work/demo-data" > /dev/null

# start NAME SCRIPT COMMAND...: an Xvfb server of the run's own, a copy of the demo data without
# the intro in $work/NAME with the console script SCRIPT, and the command (the game or
# run-game.sh) in the background; the trace log is $root/out/*-Trace.txt.
start() {
  root="$work/$1"
  local script="$2"
  shift 2
  mkdir -p "$root/config"
  "$ORVANTA_DEMO_TOOL" --copy-of "$work/demo-data" --settings "$root/config" --output-dir "$root/out" \
    "$root/data" > /dev/null
  printf '%b' "$script" > "$root/data/autoexec.con"
  printf 'REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Intro]\n"ShowOnStart"=dword:00000000\n' \
    > "$root/config/user.reg"
  exec 3> "$root/display.txt"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$root/xvfb.txt" 2>&1 &
  server=$!
  exec 3>&-
  wait_for 100 test -s "$root/display.txt" || return 1
  export DISPLAY=":$(cat "$root/display.txt")"
  ORVANTA_CONFIG_DIR="$root/config" ORVANTA_DEMO_DIR="$root" ORVANTA_VIDEO=sdl "$@" > "$root/output.txt" 2>&1 &
  game=$!
}

# wait_for TENTHS COMMAND...: true once the command is, checked every tenth of a second.
wait_for() {
  local tenths="$1"
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
traced() { grep -qs -- "$1" "$root"/out/*-Trace.txt; }

# await PATTERN [TENTHS]: the trace log's line, or the run fails saying which it missed.
await() {
  wait_for "${2:-300}" traced "$1" && return 0
  echo "x input run failed: no trace line '$1' (game output and trace in $root)"
  tail -n 30 "$root"/out/*-Trace.txt 2> /dev/null
  return 1
}

# The demo duel running on its own in its window, once the console has closed its briefing: the
# window then has the keyboard, as the console's hand only plays once it has.
start_duel() {
  start "$1" 'PauseGame 1\nStartGame DemoDuel\nRunTicks 1\nPauseGame 0\nPressKey 13\n' "$ORVANTA_GAME" || return 1
  await "^Key 0xD pressed" 600
}

# click_at X Y: the pointer from the window's top left corner to (X, Y) of the 640 x 480 grid (the
# window takes the mouse in relative mode, 1.6 pixels a count at 1024 x 768), and a click. The
# game reads the mouse once a frame: the corner, the way back and the press come a hand's pace
# apart (xdotool's own), so that each lands in a frame of its own. Callers click one place until
# the trace shows its answer: the first clicks into a window still settling may be lost.
click_at() {
  xdotool mousemove_relative -- -3000 -3000 sleep 0.05 mousemove_relative -- "$1" "$2" sleep 0.05 click 1
}

run_click() {
  echo "== x input: a click (the lobby's server selection)"
  # run-game.sh writes the demo data anew and its own console script, OpenOnlineLobby.
  start click "" bash "$PWD/scripts/run-game.sh" --demo --lobby || return 1
  await "^Front-end screen ff0e" 600 || return 1
  xdotool search --sync --name '^Orvanta$' windowfocus --sync > /dev/null
  # The Loopback row, which connects, clicked until the login screen shows.
  for _ in 1 2 3 4 5; do
    click_at 94 108
    wait_for 30 traced "^Front-end screen ff0b" && break
  done
  await "^Front-end screen ff0b" 1 || return 1
  local lobby
  lobby="$(sed -n 's/^Lobby server of the demo on .* (process \([0-9]*\))$/\1/p' "$root/output.txt")"
  end_run
  [ -n "$lobby" ] || { echo "x input run failed: the lobby server never started"; return 1; }
  ! kill -0 "$lobby" 2> /dev/null || { echo "x input run failed: lobby server $lobby left running"; return 1; }
}

run_typing() {
  echo "== x input: typing (the chat entry of the demo duel)"
  start_duel typing || return 1
  xdotool key Return type --delay 30 'TickRate 25'
  xdotool key Return
  await "^TickRate(25) -> 1" || return 1
  end_run
}

run_close() {
  echo "== x input: a window's close (the demo duel's window destroyed)"
  start_duel close || return 1
  xdotool windowclose "$(xdotool search --name '^Orvanta$' | tail -n 1)"
  local status=0
  wait "$game" || status=$?
  game=""
  await "^Display lost (.*): shutting down" 1 && await "^Shutdown complete" 1 || return 1
  grep -q "display was lost" "$root/output.txt" && [ "$status" = 3 ] || {
    echo "x input run failed: exit status $status, output: $(cat "$root/output.txt")"
    return 1
  }
  end_run
}

runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(click typing close)
for run in "${runs[@]}"; do "run_$run" || exit 1; done
echo "x input runs passed: ${runs[*]}"
