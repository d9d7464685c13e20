#!/usr/bin/env bash
# Installs the Debian packages that building and testing TORVEL need, only
# those that are missing. Uses sudo when not run as root.
#   scripts/install-deps.sh run        what building and running the viewer needs
#   scripts/install-deps.sh package    that and what making the Debian package needs
#   scripts/install-deps.sh [test]     build, run and test (the tests of the
#                                      installed tree and the package among them)
#   scripts/install-deps.sh fuzz       also the fuzzing toolchain
#   scripts/install-deps.sh web        also the web build's compiler
#   scripts/install-deps.sh browser    also the browser and node for the page's tests
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libsdl2-dev
  console-setup-linux gzip
)
# dpkg-shlibdeps, which computes the package's Depends.
package_packages=(dpkg-dev)
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils libx11-dev openbox
  "${package_packages[@]}"
  lintian desktop-file-utils appstream man-db groff-base bash-completion
)
packages=("${run_packages[@]}")
case "${1:-test}" in
  run) ;;
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${test_packages[@]}") ;;
  fuzz) packages+=("${test_packages[@]}" clang-14 libclang-rt-14-dev) ;;
  web) packages+=("${test_packages[@]}" emscripten) ;;
  browser)
    packages+=("${test_packages[@]}" chromium)
    # A node from elsewhere brings its own npm (and conflicts with Debian's).
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
    ;;
  *)
    echo "install-deps: unknown set '$1' (run, package, test, fuzz, web or browser)" >&2
    exit 2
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
