#!/usr/bin/env bash
# Records the tour of the demo world with the window on a virtual X display,
# driven with xdotool along data/tour.route, into OUT (data/tour.script).
#
#   record-tour.sh TORVEL RVX OUT
#
# The recording is then replayed with rvx play, which must end as the
# session did. Needs xvfb-run and xdotool.
set -euo pipefail

torvel=$(realpath "$1")
rvx=$(realpath "$2")
out=$(realpath "$3")
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [[ -z ${TORVEL_TOUR_INNER:-} ]]; then
  for tool in xvfb-run xdotool xauth; do
    command -v "$tool" >/dev/null || { echo "record-tour: $tool is not installed" >&2; exit 1; }
  done
  TORVEL_TOUR_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/torvel-tour-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$rvx" build "$source_dir/data/tsunami.world" -o tsunami.rvx >/dev/null
"$rvx" palette -o grad.pal >/dev/null

export SDL_VIDEODRIVER=x11 TORVEL_SQUARE_PIXELS=1 TORVEL_MOUSE_SENSITIVITY=1
TORVEL_RECORD=tour.script "$torvel" >stdout.txt 2>stderr.txt &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^TORVEL$' | head -1)
[[ -n $wid ]] || { echo "record-tour: the window did not appear" >&2; exit 1; }
timeout 10 xdotool windowfocus --sync "$wid"
sleep 0.3

xdotool type --delay 40 2
xdotool key Return
sleep 0.3
xdotool key Return
sleep 0.5
while read -r verb arg; do
  [[ -z $verb || $verb == \#* ]] && continue
  case $verb in
    key) xdotool key "$arg" ;;
    up) xdotool key --delay 8 $(printf 'Up %.0s' $(seq "$arg")) ;;
    turn) xdotool mousemove_relative -- "$arg" 0 ;;
    *) echo "record-tour: unknown action $verb" >&2; exit 1 ;;
  esac
  sleep 0.02
done <"$source_dir/data/tour.route"
sleep 0.3
xdotool key Escape
sleep 0.5
xdotool key space
wait "$pid"

"$rvx" play tour.script >/dev/null
cp tour.script "$out"
tail -n 4 "$out"
