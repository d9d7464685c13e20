#!/usr/bin/env bash
# Installs the Debian packages that building and testing TORVEL need, only
# those that are missing. Uses sudo when not run as root.
#   scripts/install-deps.sh            build, run and test
#   scripts/install-deps.sh fuzz       also the fuzzing toolchain
#   scripts/install-deps.sh web        also the web build's compiler
#   scripts/install-deps.sh browser    also the browser and node for the page's tests
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libsdl2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  console-setup-linux gzip
  xvfb xauth xdotool x11-utils libx11-dev openbox
)
case "${1:-}" in
  fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
  web) packages+=(emscripten) ;;
  browser)
    packages+=(chromium)
    # A node from elsewhere brings its own npm (and conflicts with Debian's).
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo=()
if [[ "$(id -u)" != 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
