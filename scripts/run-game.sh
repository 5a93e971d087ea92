#!/usr/bin/env bash
# Builds the engine and starts the game; arguments go to the game.
source "$(dirname "$0")/common.sh"
install_missing_packages
build_preset default
exec build/default/src/app/orvanta "$@"
