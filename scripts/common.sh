# Shared set-up for the project's scripts: install what is missing, then
# configure and build in Release. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
  libsqlcipher-dev libssl-dev
  libhunspell-dev hunspell-en-us hunspell-es
  libxcb1-dev  # the main window asks the X11 window manager for its frame
  libbenchmark-dev
  desktop-file-utils appstream  # the install test validates the desktop entry and the metadata
  openssl ca-certificates
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  fonts-wqy-microhei  # the Chinese names of the points; a compact CJK font
  xvfb openbox x11-utils  # the tests of the x11 label: an X server, a window manager, xprop and xwininfo
)

step() { printf '\n==> %s\n' "$*"; }
fail() { printf '\nFAILED: %s\n' "$*" >&2; exit 1; }

install_packages() {
  step "Checking packages"
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "All packages present."
    return
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "installing packages needs root or sudo: ${missing[*]}"
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || fail "apt-get update"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || fail "apt-get install ${missing[*]}"
}

# The build folder must be the user's own: one left behind by a run as root
# (sudo scripts/run) cannot be written, and the build would fail half-way on
# CMakeCache.txt. An install as root (sudo cmake --install build) leaves only
# its list of installed files as root's, which the install test and a later
# install of the user's own must write.
check_build_folder() {
  [ -e "$BUILD_DIR" ] || return 0
  [ "$(id -u)" -ne 0 ] || return 0 # root writes anything
  local manifest="$BUILD_DIR/install_manifest.txt"
  local foreign="$BUILD_DIR"
  if [ -d "$BUILD_DIR" ] && [ -w "$BUILD_DIR" ]; then
    foreign="$(find "$BUILD_DIR" -maxdepth 2 ! -user "$(id -u)" ! -path "$manifest" -print -quit 2>/dev/null || true)"
  fi
  if [ -z "$foreign" ] && [ -e "$manifest" ] && [ ! -O "$manifest" ]; then
    fail "$manifest belongs to $(stat -c %U "$manifest"); the rest of the build folder is yours.
'sudo cmake --install' wrote it: the list of the files that it installed (README, Installing).
Take it over, and keep it for removing that install:   sudo chown $(id -un): '$manifest'"
  fi
  [ -n "$foreign" ] || return 0
  fail "the build folder $BUILD_DIR cannot be written by $(id -un): $foreign belongs to $(stat -c %U "$foreign").
An earlier run as root (for example 'sudo scripts/run') leaves such a folder.
Remove it once with:   sudo rm -rf '$BUILD_DIR'
and run the scripts as yourself: they call sudo themselves for the packages."
}

# Configures in Release and builds the given targets (everything when none).
configure_and_build() {
  step "Configuring (Release) in $BUILD_DIR"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release || fail "cmake configure"
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  step "Building${1:+ $*}"
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}" || fail "build"
}
