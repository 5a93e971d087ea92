#!/usr/bin/env bash
# Builds and runs every test suite. "--sanitize" runs them under ASan and UBSan instead.
source "$(dirname "$0")/common.sh"
preset=default
[ "${1:-}" = "--sanitize" ] && preset=sanitize
install_missing_packages
build_preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
