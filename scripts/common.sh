# Shared by the build scripts: installs missing Debian packages, configures and builds a preset.
set -euo pipefail
cd "$(dirname "$0")/.."

# Packages every build needs; callers may add more in EXTRA_PACKAGES. qemu-user runs the
# differential tests' 32-bit helper on hosts that cannot run 32-bit programs themselves. The GL
# graphics back end builds on the GL and EGL headers; its tests draw on Mesa's llvmpipe and the
# window golden runs under Xvfb. ccache and mold make repeated builds and the many links cheap.
# libmpeg2 is the video tests' reference decoder.
BASE_PACKAGES="cmake ninja-build g++ gcc-multilib pkg-config zlib1g-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev binutils libsdl2-dev qemu-user libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xauth ccache mold libglm-dev libenet-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core libmpeg2-4-dev libespeak-ng-dev libtwolame-dev libmpg123-dev libsodium-dev libgsm1-dev espeak-ng"

# The sanitized programs leave the system font library's per-process caches to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/scripts/lsan-suppressions.txt"
# The leak checker's record of dynamically loaded libraries' thread storage goes stale once GL
# and audio drivers are unloaded and their slots reused; scanning that record crashed the checker
# after every test had passed. Not tracking it costs only roots held in such storage.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"

# The cache keys on paths relative to the checkout, so clones and worktrees share entries.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

install_missing_packages() {
  local missing=()
  for package in $BASE_PACKAGES ${EXTRA_PACKAGES:-}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# build_preset PRESET [TARGET...]: configures and builds the preset (all targets by default).
build_preset() {
  local preset="$1"
  shift
  # CI reads backtraces and sanitizer reports, never a debugger's locals: line tables suffice.
  # It builds the benchmarks only to keep them compiling, so it skips their optimisation, and
  # measures nothing with the gcc build, whose libraries it optimises less (a quarter of their
  # compile).
  local settings=()
  if [ "${CI:-}" = true ]; then
    settings+=(-DORVANTA_DEBUG_INFO=lines -DORVANTA_BENCH_COMPILE_ONLY=ON)
    [ "$preset" = default ] && settings+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
                                          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG")
  else
    settings+=(-DORVANTA_BENCH_COMPILE_ONLY=OFF)
  fi
  cmake --preset "$preset" "${settings[@]}" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$(nproc)" --target "$@"
  else
    cmake --build --preset "$preset" -j "$(nproc)"
  fi
}
