#!/usr/bin/env bash
# Builds the engine and starts the game; arguments go to the game. Without the game's own data
# it says where it looked; `--demo` writes the demo data set into build/demo/ and opens its front
# end on it; `--demo-duel` starts the demo's two-sided mission at once instead, and
# `--demo --editor [NAME]` the level editor, on Levels\NAME when a name is given.
source "$(dirname "$0")/common.sh"

config="${ORVANTA_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/orvanta}"
fileSystemKey='[Software\Carrowmede\Kestrelbane\BaseGame\FileSystem]'

# Whether machine.reg in the settings folder names a non-empty DataPath.
has_data_path() {
  [ -f "$config/machine.reg" ] && grep -q '^"DataPath"="[^"]' "$config/machine.reg"
}

if [ "${1:-}" = "--demo" ] || [ "${1:-}" = "--demo-duel" ]; then
  mode="$1"
  shift
  install_missing_packages
  build_preset default orvanta make_demo_data
  demo="$PWD/build/demo"
  build/default/tools/make_demo_data --settings "$demo/config" --output-dir "$demo/out" "$demo/data"
  # The splash picture stands beside the program, not in the data folder.
  mkdir -p build/default/src/app/wdfiles
  cp "$demo/data/wdfiles/spg.wd1" build/default/src/app/wdfiles/spg.wd1
  # With --demo-duel the console script starts the two-sided mission; --demo leaves the start to
  # the front end (a console script of the user's own stays either way: only the one line this
  # script writes is replaced or removed). --editor asks for the level editor: its line replaces
  # whatever script there was.
  duel='StartGame DemoDuel'
  autoexec="$demo/data/autoexec.con"
  written=0
  script="$(cat "$autoexec" 2>/dev/null)"
  [ "$script" = "$duel" ] || [[ "$script" =~ ^StartEditor\ [A-Za-z0-9_-]*$ ]] && written=1
  if [ "$mode" = "--demo" ] && [ "${1:-}" = "--editor" ]; then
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
  exec build/default/src/app/orvanta "$@"
fi

if ! has_data_path; then
  echo "No game data: $config/machine.reg has no \"DataPath\" under $fileSystemKey." >&2
  echo "Put the game's data there, or play the demo data set instead:" >&2
  echo "    bash scripts/run-game.sh --demo" >&2
  exit 2
fi
install_missing_packages
build_preset default
exec build/default/src/app/orvanta "$@"
