#!/usr/bin/env bash
# The page's average frame rate in headless Chromium next to the desktop
# window's, on the same machine and demo world, at each quality:
#   page      the page as it starts, with its default path (simd128)
#   page old  the page with the plain caster (?caster=reference), as it was
#   window    the SDL window under Xvfb with the same 128-bit path
#             (TORVEL_CASTER=baseline); headless where Xvfb or xdotool is
#             missing, which the heading then says
#   share     page against window
#   scripts/web-bench.sh [SECONDS [ROUNDS]]   (make web-bench; default 5 s, 3 rounds)
# Each round plays SECONDS in each, at each quality; the best round of each
# is printed, as the least disturbed by whatever else the machine runs.
# TORVEL_BENCH_CPUS (a taskset list, e.g. "6,7") pins them all, the browser's
# processes included, to those cores. TORVEL_WEB_BUILD (default build-web)
# and TORVEL_BUILD (default build) name the page's build and the desktop's;
# with the defaults, make web builds the page first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
rounds=${2:-3}
chromium=${TORVEL_CHROMIUM:-/usr/bin/chromium}
web=${TORVEL_WEB_BUILD:-build-web}
native=${TORVEL_BUILD:-build}

if [[ -z ${TORVEL_WEB_BUILD:-} ]]; then
  make --no-print-directory web >/dev/null
else
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build "$web" >/dev/null
fi
bash scripts/install-deps.sh browser
cmake --build "$native" --target sdl_reference torvel >/dev/null
modules=$(bash scripts/browser-tools.sh)
page=$web/app/torvel.html
# The world the page embeds, for the desktop to play too.
data=$(sed -n 's/^TORVEL_WEB_DATA:[A-Z]*=//p' "$web/CMakeCache.txt")
pin=()
if [[ -n ${TORVEL_BENCH_CPUS:-} ]]; then
  command -v taskset >/dev/null || { echo "web-bench: TORVEL_BENCH_CPUS needs taskset" >&2; exit 1; }
  pin=(taskset -c "$TORVEL_BENCH_CPUS")
fi
window=yes
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || window=
desktop_name=${window:+window}
desktop_name=${desktop_name:-headless}
native_dir=$(cd "$native" && pwd)

# The window's average at a quality (scripts/sdl-fps.sh's window alone), or
# headless's.
desktop() {
  if [[ -n $window ]]; then
    TORVEL_CASTER=baseline TORVEL_FPS_INNER=1 "${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" \
      bash scripts/sdl-fps.sh "$native_dir" "$data" "$seconds" "$1"
  else
    (cd "$data" && TORVEL_CASTER=baseline "${pin[@]}" "$native_dir/tests/sdl_reference" fps "$seconds" "$1" |
      sed -n 's/^Average FPS: //p')
  fi
}
in_page() {
  "${pin[@]}" node tests/web/page_bench.js "$page$1" "$modules" "$chromium" "$seconds" "$2" | sed -n "s/^$2 //p"
}

printf '%-8s %12s %12s %16s %8s\n' quality 'page' 'page old' "$desktop_name baseline" share
for quality in 1 2 3; do
  best_page=0
  best_old=0
  best_desktop=0
  for ((round = 0; round < rounds; round++)); do
    p=$(in_page '' "$quality")
    o=$(in_page '?caster=reference' "$quality")
    d=$(desktop "$quality")
    ((p > best_page)) && best_page=$p
    ((o > best_old)) && best_old=$o
    ((d > best_desktop)) && best_desktop=$d
  done
  share=$(awk -v a="$best_page" -v b="$best_desktop" 'BEGIN { if (b > 0) printf "%d%%", 100 * a / b; else print "-" }')
  printf '%-8s %12s %12s %16s %8s\n' "$quality" "$best_page" "$best_old" "$best_desktop" "$share"
done
