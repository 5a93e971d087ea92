# Shared by the build scripts: installs missing Debian packages, configures and builds a preset.
set -euo pipefail
cd "$(dirname "$0")/.."

# The packages to build and play the game: the compiler and build tools (ccache and mold make
# repeated builds and the many links cheap), SDL2, GL and EGL with Mesa's drivers, ENet, FreeType
# and fontconfig with the Liberation fonts, libsodium, GSM; espeak-ng and libtwolame write the
# demo data set's voices and music.
GAME_PACKAGES="cmake ninja-build g++ pkg-config zlib1g-dev libjpeg-dev libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 ccache mold libglm-dev libenet-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core libespeak-ng-dev espeak-ng libtwolame-dev libsodium-dev libgsm1-dev"
# What the tests need besides: GoogleTest and the benchmark library; qemu-user runs the
# differential tests' 32-bit helper on hosts that cannot run 32-bit programs themselves; the
# window goldens run under Xvfb; libmpeg2 and libmpg123 are the video and sound tests'
# reference decoders; binutils reads the programs' sections.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev binutils gcc-multilib qemu-user xvfb xauth libmpeg2-4-dev libmpg123-dev man-db groff-base"
# PACKAGE_SET=game (run-game.sh) installs only what the game needs.
if [ "${PACKAGE_SET:-all}" = game ]; then
  BASE_PACKAGES="$GAME_PACKAGES"
else
  BASE_PACKAGES="$GAME_PACKAGES $TEST_PACKAGES"
fi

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
