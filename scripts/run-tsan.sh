#!/usr/bin/env bash
# Builds the threading tests and the platform's thread primitives' tests under ThreadSanitizer
# (only those targets, to keep CI short) and runs them; any report fails the run. The build is
# unoptimised: it compiles a third faster, and the threading tests run for a fixed time, not a
# fixed amount of work.
# "--all" builds everything in the preset and runs the whole test suite instead.
EXTRA_PACKAGES="clang libclang-rt-14-dev"
[ "${1:-}" = "--all" ] && EXTRA_PACKAGES="$EXTRA_PACKAGES xvfb xauth"
source "$(dirname "$0")/common.sh"
install_missing_packages
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
export ORVANTA_VIDEO=headless
if [ "${1:-}" = "--all" ]; then
  build_preset tsan
  # The GL tests draw on Mesa's software rasteriser: llvmpipe's own threads and its JIT's
  # nested locks (uninstrumented) trip the sanitizer, softpipe draws the same on one thread.
  export GALLIUM_DRIVER=softpipe
  display=()
  [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && display=(xvfb-run -a)
  "${display[@]}" ctest --test-dir build/tsan -j "$(nproc)" --output-on-failure
  exit
fi
build_preset tsan threading_tests thread_primitive_tests
build/tsan/tests/threading_tests
build/tsan/tests/thread_primitive_tests
