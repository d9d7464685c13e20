#!/usr/bin/env bash
# The page's average frame rate in headless Chromium next to the headless
# backend's, on the same machine and demo world, at each quality.
#   scripts/web-bench.sh [SECONDS]      (make web-bench; default 10 s a run)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
chromium=${TORVEL_CHROMIUM:-/usr/bin/chromium}

make --no-print-directory web >/dev/null
bash scripts/install-deps.sh browser
cmake --build --preset default --target sdl_reference >/dev/null
modules=$(bash scripts/browser-tools.sh)

printf '%-8s %12s %12s %8s\n' quality headless browser share
# One after the other at each quality, so both see the same load of the machine.
for quality in 1 2 3; do
  native=$(cd build/data && ../tests/sdl_reference fps "$seconds" "$quality" | sed -n 's/^Average FPS: //p')
  page=$(node tests/web/page_bench.js build-web/torvel.html "$modules" "$chromium" "$seconds" "$quality" |
    sed -n "s/^$quality //p")
  share=$(awk -v a="$page" -v b="$native" 'BEGIN { if (b > 0) printf "%d%%", 100 * a / b; else print "-" }')
  printf '%-8s %12s %12s %8s\n' "$quality" "$native" "$page" "$share"
done
