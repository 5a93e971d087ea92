#!/usr/bin/env bash
# Builds the engine and starts the game; arguments go to the game. Without the game's own data
# it says where it looked; `--demo` writes the demo data set into build/demo/ and plays on it.
source "$(dirname "$0")/common.sh"

config="${ORVANTA_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/orvanta}"
fileSystemKey='[Software\Carrowmede\Kestrelbane\BaseGame\FileSystem]'

# Whether machine.reg in the settings folder names a non-empty DataPath.
has_data_path() {
  [ -f "$config/machine.reg" ] && grep -q '^"DataPath"="[^"]' "$config/machine.reg"
}

if [ "${1:-}" = "--demo" ]; then
  shift
  install_missing_packages
  build_preset default orvanta make_demo_data
  demo="$PWD/build/demo"
  build/default/tools/make_demo_data --settings "$demo/config" --output-dir "$demo/out" "$demo/data"
  # The console script starts the two-sided mission; edit it to drive the game otherwise.
  [ -f "$demo/data/autoexec.con" ] || printf 'StartGame DemoDuel\n' > "$demo/data/autoexec.con"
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
