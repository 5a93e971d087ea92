# Shared by the build scripts: installs missing Debian packages, configures and builds a preset.
set -euo pipefail
cd "$(dirname "$0")/.."

# Packages every build needs; callers may add more in EXTRA_PACKAGES. qemu-user runs the
# differential tests' 32-bit helper on hosts that cannot run 32-bit programs themselves.
BASE_PACKAGES="cmake ninja-build g++ gcc-multilib pkg-config zlib1g-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev binutils libsdl2-dev qemu-user"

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
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$(nproc)" --target "$@"
  else
    cmake --build --preset "$preset" -j "$(nproc)"
  fi
}
