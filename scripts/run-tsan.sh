#!/usr/bin/env bash
# Builds the threading tests and the platform's thread primitives' tests under ThreadSanitizer
# (only those targets, to keep CI short) and runs them; any report fails the run. The build is
# unoptimised: it compiles a third faster, and the threading tests run for a fixed time, not a
# fixed amount of work.
EXTRA_PACKAGES="clang libclang-rt-14-dev"
source "$(dirname "$0")/common.sh"
install_missing_packages
build_preset tsan threading_tests thread_primitive_tests
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
export ORVANTA_VIDEO=headless
build/tsan/tests/threading_tests
build/tsan/tests/thread_primitive_tests
