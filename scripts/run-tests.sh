#!/usr/bin/env bash
# Builds and runs every test suite with GCC. "--sanitize" runs them under ASan and UBSan
# instead, built with clang, so CI compiles everything with both.
preset=default
if [ "${1:-}" = "--sanitize" ]; then
  preset=sanitize
  EXTRA_PACKAGES="clang libclang-rt-14-dev"
fi
source "$(dirname "$0")/common.sh"
install_missing_packages
build_preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
