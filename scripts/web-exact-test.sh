#!/usr/bin/env bash
# The page's caster exact to the byte in headless Chromium
# (tests/web/caster_exact_test.js): the caster check module's frames of the
# demo world and of generated worlds, and the page's pictures with and
# without WebAssembly SIMD, against the desktop's reference caster.
#   scripts/web-exact-test.sh NODE_MODULES CHROMIUM   (scripts/web-test.sh runs it)
# TORVEL_WEB_BUILD (default build-web) and TORVEL_BUILD (default build) name
# the page's build, with the page built, and the desktop's.
set -euo pipefail
cd "$(dirname "$0")/.."
web=${TORVEL_WEB_BUILD:-build-web}
native=${TORVEL_BUILD:-build}
NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build "$web" --target torvel_caster_check >/dev/null
cmake --build "$native" --target sdl_reference rvx >/dev/null
data=$(sed -n 's/^TORVEL_WEB_DATA:[A-Z]*=//p' "$web/CMakeCache.txt")
echo "web-test: the page's caster against the desktop's reference caster"
node tests/web/caster_exact_test.js "$web/tests/wasm/caster_check.js" "$web/app/torvel.html" \
  "$native/app/rvx" "$native/tests/sdl_reference" "$data" "$1" "$2"
