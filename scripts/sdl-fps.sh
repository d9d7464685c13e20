#!/usr/bin/env bash
# Measures the frame rate that the meter reports in the window (on a virtual
# X display) and headless, on the same machine, world and quality.
#   scripts/sdl-fps.sh BUILD_DIR WORLD_DIR [SECONDS [QUALITY]]
# WORLD_DIR holds tsunami.rvx and grad.pal; QUALITY is the answer 1, 2 or 3.
set -euo pipefail
build=$(cd "$1" && pwd)
world=$(cd "$2" && pwd)
seconds=${3:-10}
quality=${4:-1}

if [[ -z ${TORVEL_FPS_INNER:-} ]]; then
  # Headless first, then the window.
  headless=$(cd "$world" && "$build/tests/sdl_reference" fps "$seconds" "$quality" |
    sed -n 's/^Average FPS: //p')
  window=$(TORVEL_FPS_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@")
  echo "headless: average $headless frames a second"
  echo "window:   average $window frames a second (Xvfb, $(printf '%s' "${TORVEL_SQUARE_PIXELS:+square pixels, }")default window size)"
  exit 0
fi

out=$(mktemp)
cd "$world"
SDL_VIDEODRIVER=x11 "$build/app/torvel" >"$out" 2>/dev/null &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^TORVEL$' | head -1)
xdotool windowfocus --sync "$wid"
xdotool type "$quality"
xdotool key Return
sleep 0.3
xdotool key Return
sleep "$seconds"
xdotool key Escape
sleep 1
xdotool key space
wait "$pid"
sed -n 's/^Average FPS: //p' "$out"
rm -f "$out"
