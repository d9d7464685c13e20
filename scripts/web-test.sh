#!/usr/bin/env bash
# The page's end-to-end tests in headless Chromium (tests/web/page_test.js):
# installs what is missing (Chromium from Debian, playwright-core from the
# npm registry into build-web/), builds the page and the headless reference,
# and plays the window's test input in the page three times. Skipped, with a
# line saying why, when Chromium or playwright-core cannot be installed.
#   scripts/web-test.sh            (make test and make web-test run it)
# TORVEL_CHROMIUM names another Chromium binary; TORVEL_WEB_BUILD and
# TORVEL_BUILD other build folders than build-web (built here, not by make
# web) and build.
set -uo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "web-test: skipped: $*"
  exit 0
}

bash scripts/install-deps.sh browser || skip "Chromium or node could not be installed (scripts/install-deps.sh browser)"
chromium=${TORVEL_CHROMIUM:-/usr/bin/chromium}
[[ -x $chromium ]] || skip "no Chromium at $chromium"
command -v node >/dev/null || skip "node is not installed"

web=${TORVEL_WEB_BUILD:-build-web}
native=${TORVEL_BUILD:-build}
if [[ $web == build-web ]]; then
  make --no-print-directory web || exit 1
  page=build-web/torvel.html
else
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build "$web" >/dev/null || exit 1
  page=$web/app/torvel.html
fi
cmake --build "$native" --target sdl_reference rvx >/dev/null || exit 1
modules=$(bash scripts/browser-tools.sh) ||
  skip "playwright-core could not be installed from the npm registry (scripts/browser-tools.sh)"

echo "web-test: playing the window's test input in $chromium"
node tests/web/page_test.js "$page" "$native/tests/sdl_reference" "$native/app/rvx" \
  "$PWD" "$modules" "$chromium"
status=$?

# The page's flow: the keyboard handed back, files checked when given, Play
# again, a hidden page at rest, links and what stays across visits.
echo "web-test: the page's flow in $chromium"
node tests/web/page_flow_test.js "$page" "$native/app/rvx" "$PWD" "$modules" "$chromium" || status=1
# make serve-web serves the page alone.
node tests/web/serve_test.js "$PWD" || status=1

# The page on a phone: the prompt, play and the closing screen by taps and
# drags, with touch emulation, upright and sideways, and the desktop page
# without any of it. A screenshot of each step goes to build-web/touch-test/.
echo "web-test: the page on a touch screen in $chromium"
node tests/web/touch_test.js "$page" "$web" "$modules" "$chromium" || status=1

# The page's caster against the desktop's reference caster, to the byte.
bash scripts/web-exact-test.sh "$modules" "$chromium" || status=1
exit $status
