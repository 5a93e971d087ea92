#!/usr/bin/env bash
# Builds the engine and starts the game; arguments go to the game. Without the game's own data
# it says where it looked; `--demo` writes the demo data set into build/demo/ and opens its front
# end on it; `--demo-duel` starts the demo's two-sided mission at once instead, and
# `--demo --editor [NAME]` the level editor, on Levels\NAME when a name is given.
# `--demo --lobby` starts our lobby server on 127.0.0.1 (a free port, a fresh accounts file in a
# temporary folder, the demo's banners, ladders and records) with two resident users, Maren,
# who greets the first user to come into the channel, and Rowan, who hosts a game; lists it as
# the server "Loopback" in the demo's user settings, opens the online lobby's server selection
# and stops the server and its residents, by their process ids, when the game ends.
# ORVANTA_GAME, ORVANTA_DEMO_TOOL, ORVANTA_LOBBY_SERVER and ORVANTA_LOBBY_PROBE name programs to
# run instead of building them, ORVANTA_DEMO_DIR the folder of the demo data set (build/demo).
# It installs and builds only what the game needs: its own tree build/game, without the tests,
# or the developer's build/default when that is there already.
PACKAGE_SET=game
source "$(dirname "$0")/common.sh"
preset=game
[ -f build/default/CMakeCache.txt ] && preset=default

config="${ORVANTA_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/orvanta}"
fileSystemKey='[Software\Carrowmede\Kestrelbane\BaseGame\FileSystem]'

# Whether machine.reg in the settings folder names a non-empty DataPath.
has_data_path() {
  [ -f "$config/machine.reg" ] && grep -q '^"DataPath"="[^"]' "$config/machine.reg"
}

# The demo's user settings list only the server "Loopback" at 127.0.0.1: a section of that key
# already there (the game writes the list back) gives way to the new one.
write_loopback_server() {
  local settings="$1"
  local section='[Software\Carrowmede\Kestrelbane\BaseGame\Network\Palivex]'
  local kept=""
  if [ -f "$settings" ]; then
    kept="$(SECTION="$section" awk '
      /^\[/ { skipping = ($0 == ENVIRON["SECTION"]) }
      !skipping { print }' "$settings")"
  fi
  [ -n "$kept" ] || kept="REGEDIT4"
  printf '%s\n\n%s\n"AddressIP"="\\"Loopback\\" \\"127.0.0.1\\""\n' "$kept" "$section" > "$settings"
}

# Our lobby server on 127.0.0.1 and a free port for the game ($game, arguments as given), with
# its two residents; they stop, by their process ids, however the game ends, and their folder
# goes with them.
# The folder, the server's and the residents' process ids stay global: the exit trap reads them.
play_in_demo_lobby() {
  folder="$(mktemp -d /tmp/orvanta_lobby_XXXXXX)"
  : > "$folder/accounts.txt"
  "$lobbyServer" --port 0 --accounts "$folder/accounts.txt" --account Maren --account Rowan \
    --banners "$demo/data/LobbyBanners" --ladders "$PWD/data/demo/lobby_ladders.txt" \
    --whois "$PWD/data/demo/lobby_whois.txt" < /dev/null > "$folder/server.txt" 2>&1 &
  server=$! residents=""
  local gamePid="" port=""
  stop_demo_lobby() {
    [ -z "$residents" ] || kill -s TERM $residents 2> /dev/null || true
    kill -s TERM "$server" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$folder"
  }
  trap stop_demo_lobby EXIT
  for _ in $(seq 100); do
    port="$(sed -n 's/^[^ ]*Z listening on port \([0-9]*\)$/\1/p' "$folder/server.txt")"
    [ -n "$port" ] && break
    kill -0 "$server" 2> /dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "The lobby server did not start:" >&2
    cat "$folder/server.txt" >&2
    return 1
  fi
  echo "Lobby server of the demo on 127.0.0.1:$port (process $server)"
  # Rowan's game stands before Maren comes, so that the arrival she waits for is the player's.
  "$lobbyProbe" --port "$port" --linger session Rowan any "host=Evening duel" > "$folder/rowan.txt" 2>&1 &
  residents="$!"
  for _ in $(seq 100); do
    grep -qs "^game listed Evening duel" "$folder/rowan.txt" && break
    sleep 0.05
  done
  "$lobbyProbe" --port "$port" --linger session Maren any wait-arrival \
    "say=Hello and welcome! Rowan hosts a duel: see Games." > "$folder/maren.txt" 2>&1 &
  residents="$residents $!"
  for _ in $(seq 100); do
    grep -qs "^logged in" "$folder/maren.txt" && break
    sleep 0.05
  done
  write_loopback_server "$ORVANTA_CONFIG_DIR/user.reg"
  ORVANTA_LOBBY_PORT="$port" "$game" "$@" &
  gamePid=$!
  # A signal to this script ends the game first; the server follows on the way out.
  trap 'kill -s TERM '"$gamePid"' 2> /dev/null' TERM INT HUP
  local status=0
  while :; do
    wait "$gamePid" && status=0 || status=$?
    kill -0 "$gamePid" 2> /dev/null || break
  done
  return "$status"
}

if [ "${1:-}" = "--demo" ] || [ "${1:-}" = "--demo-duel" ]; then
  mode="$1"
  shift
  lobby=0
  if [ "$mode" = "--demo" ] && [ "${1:-}" = "--lobby" ]; then
    lobby=1
    shift
  fi
  install_missing_packages
  game="${ORVANTA_GAME:-$PWD/build/$preset/src/app/orvanta}"
  demoTool="${ORVANTA_DEMO_TOOL:-$PWD/build/$preset/tools/make_demo_data}"
  lobbyServer="${ORVANTA_LOBBY_SERVER:-$PWD/build/$preset/tools/lobby_server}"
  lobbyProbe="${ORVANTA_LOBBY_PROBE:-$PWD/build/$preset/tools/lobby_probe}"
  targets=()
  [ -n "${ORVANTA_GAME:-}" ] || targets+=(orvanta)
  [ -n "${ORVANTA_DEMO_TOOL:-}" ] || targets+=(make_demo_data)
  [ "$lobby" = 0 ] || [ -n "${ORVANTA_LOBBY_SERVER:-}" ] || targets+=(lobby_server)
  [ "$lobby" = 0 ] || [ -n "${ORVANTA_LOBBY_PROBE:-}" ] || targets+=(lobby_probe)
  [ ${#targets[@]} -eq 0 ] || build_preset "$preset" "${targets[@]}"
  demo="${ORVANTA_DEMO_DIR:-$PWD/build/demo}"
  "$demoTool" --settings "$demo/config" --output-dir "$demo/out" "$demo/data"
  # The splash picture stands beside the program, not in the data folder.
  mkdir -p "$(dirname "$game")/wdfiles"
  cp "$demo/data/wdfiles/spg.wd1" "$(dirname "$game")/wdfiles/spg.wd1"
  # With --demo-duel the console script starts the two-sided mission; --demo leaves the start to
  # the front end (a console script of the user's own stays either way: only the one line this
  # script writes is replaced or removed). --editor asks for the level editor: its line replaces
  # whatever script there was.
  duel='StartGame DemoDuel'
  openLobby='OpenOnlineLobby'
  autoexec="$demo/data/autoexec.con"
  written=0
  script="$(cat "$autoexec" 2>/dev/null || true)"
  [ "$script" = "$duel" ] || [ "$script" = "$openLobby" ] || [[ "$script" =~ ^StartEditor\ [A-Za-z0-9_-]*$ ]] \
    && written=1
  if [ "$lobby" = 1 ]; then
    printf '%s\n' "$openLobby" > "$autoexec"
  elif [ "$mode" = "--demo" ] && [ "${1:-}" = "--editor" ]; then
    shift
    level=""
    if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
      level="$1"
      shift
    fi
    # The name becomes a console line: letters, digits, "_" and "-" only.
    if ! [[ "$level" =~ ^[A-Za-z0-9_-]*$ ]]; then
      echo "A level name has letters, digits, \"_\" and \"-\" only: $level" >&2
      exit 2
    fi
    printf 'StartEditor %s\n' "$level" > "$autoexec"
  elif [ "$mode" = "--demo-duel" ] && { [ ! -f "$autoexec" ] || [ "$written" = 1 ]; }; then
    printf '%s\n' "$duel" > "$autoexec"
  elif [ "$mode" = "--demo" ] && [ "$written" = 1 ]; then
    rm -f "$autoexec"
  fi
  export ORVANTA_CONFIG_DIR="$demo/config"
  [ "$lobby" = 1 ] || exec "$game" "$@"
  play_in_demo_lobby "$@"
  exit $?
fi

if ! has_data_path; then
  echo "No game data: $config/machine.reg has no \"DataPath\" under $fileSystemKey." >&2
  echo "Put the game's data there, or play the demo data set instead:" >&2
  echo "    bash scripts/run-game.sh --demo" >&2
  exit 2
fi
install_missing_packages
build_preset "$preset" orvanta
exec "build/$preset/src/app/orvanta" "$@"
