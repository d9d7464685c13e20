#!/usr/bin/env bash
# The page's average frame rate in headless Chromium next to the headless
# backend's, on the same machine and demo world, at each quality; the share
# is the page's against headless with the same caster.
#   scripts/web-bench.sh [SECONDS [ROUNDS]]   (make web-bench; default 5 s, 3 rounds)
# Each round plays SECONDS headless, then SECONDS in the page, at each
# quality; the best round of each is printed, as the least disturbed by
# whatever else the machine runs. TORVEL_BENCH_CPUS (a taskset list, e.g.
# "6,7") pins both backends, the browser's processes included, to those cores.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
rounds=${2:-3}
chromium=${TORVEL_CHROMIUM:-/usr/bin/chromium}

make --no-print-directory web >/dev/null
bash scripts/install-deps.sh browser
cmake --build --preset default --target sdl_reference >/dev/null
modules=$(bash scripts/browser-tools.sh)
pin=()
if [[ -n ${TORVEL_BENCH_CPUS:-} ]]; then
  command -v taskset >/dev/null || { echo "web-bench: TORVEL_BENCH_CPUS needs taskset" >&2; exit 1; }
  pin=(taskset -c "$TORVEL_BENCH_CPUS")
fi

# The page runs the plain caster (see platform/web/shell.html); headless runs
# it too for the share, and its own widest one for comparison.
printf '%-8s %16s %16s %12s %8s\n' quality 'headless widest' 'headless plain' browser share
for quality in 1 2 3; do
  widest=0
  plain=0
  page=0
  for ((round = 0; round < rounds; round++)); do
    w=$(cd build/data && "${pin[@]}" ../tests/sdl_reference fps "$seconds" "$quality" | sed -n 's/^Average FPS: //p')
    n=$(cd build/data && TORVEL_CASTER=reference "${pin[@]}" ../tests/sdl_reference fps "$seconds" "$quality" |
      sed -n 's/^Average FPS: //p')
    p=$("${pin[@]}" node tests/web/page_bench.js build-web/torvel.html "$modules" "$chromium" "$seconds" "$quality" |
      sed -n "s/^$quality //p")
    ((w > widest)) && widest=$w
    ((n > plain)) && plain=$n
    ((p > page)) && page=$p
  done
  share=$(awk -v a="$page" -v b="$plain" 'BEGIN { if (b > 0) printf "%d%%", 100 * a / b; else print "-" }')
  printf '%-8s %16s %16s %12s %8s\n' "$quality" "$widest" "$plain" "$page" "$share"
done
