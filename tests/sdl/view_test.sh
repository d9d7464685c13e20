#!/usr/bin/env bash
# End-to-end tests of rvx view, the live preview, on a virtual X display,
# driven with xdotool as an author drives it.
#
#   view_test.sh live RVX XWINDOW REFERENCE SOURCE_DIR
#       Starts rvx view on a world source in a scratch folder and compares
#       the window's picture, pixel for pixel, with rvx render's frame of the
#       same world at the same view: at the start, after walking (the view
#       that F2 prints, which render takes), after the source is saved with
#       another floor (the new world, at the same place; the title names the
#       sector), after it is saved with an error (rvx build's message on
#       standard error, the picture unchanged), and after it is saved with
#       the sectors in another order, so that the place is no longer inside
#       its sector (a line says so; the new world from its viewer's start).
#       Escape ends it with status 0.
#   view_test.sh world-file RVX XWINDOW REFERENCE SOURCE_DIR
#       rvx view on a world file at --quality 3, from the file's own viewer:
#       the key 2 draws at quality 2; the file written anew by rvx build is
#       shown; written in place with what the loader refuses, the loader's
#       reason is printed and the picture stays.
#   view_test.sh no-display RVX SOURCE_DIR
#       Without a display rvx view says so in one line and exits 1; a
#       --view outside its sector is warned about before that.
#
# Exits 77 (skipped) when xvfb-run, xdotool or xauth is missing.
set -uo pipefail

mode=$1
rvx=$2

fail() {
  echo "view_test: $*" >&2
  exit 1
}

if [[ $mode == no-display ]]; then
  source_dir=$3
  work=$(mktemp -d /tmp/torvel-view-XXXXXX)
  trap 'rm -rf "$work"' EXIT
  cp "$source_dir/tests/sdl/window_world.src" "$work/hall.world" || fail "cannot copy the source"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \
    timeout 20 "$rvx" view "$work/hall.world" 2>&1 >/dev/null)
  status=$?
  [[ $status == 1 ]] || fail "exit status $status without a display, expected 1"
  [[ $(printf '%s\n' "$out" | wc -l) == 1 && $out == "rvx: no display to open a window on"* ]] ||
    fail "expected one line on standard error, got: $out"
  # A view outside its sector is warned about first, as render and walk do.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \
    timeout 20 "$rvx" view "$work/hall.world" --view=900,900,0,1 2>&1 >/dev/null)
  [[ $(head -n 1 <<<"$out") == 'rvx: --view (900, 900) '* &&
    $(wc -l <<<"$out") == 2 ]] || fail "expected the view's warning, then no display: $out"
  exit 0
fi

xwindow=$3
reference=$4
source_dir=$5

# shellcheck source=scripts/under-xvfb.sh
source "$(dirname "$0")/../../scripts/under-xvfb.sh"
under_xvfb view_test "$0" "$@"

work=$(mktemp -d /tmp/torvel-view-XXXXXX)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

export SDL_VIDEODRIVER=x11 TORVEL_SQUARE_PIXELS=1 TORVEL_MOUSE_SENSITIVITY=1
export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
settle=${TORVEL_WINDOW_TEST_SETTLE:-0.25}

# The source as the author first writes it: a hall, a raised step and a pit.
cp "$source_dir/tests/sdl/window_world.src" hall.world || fail "cannot copy the source"
"$rvx" palette -o grad.pal >/dev/null || fail "rvx palette failed"

# expect NAME WORLD [OPTION...]: NAME.ppm, the picture rvx render draws of
# WORLD (a source is built first) with the options (--view, --quality), as the
# window shows it; NAME.raw, the frame.
expect() {
  local name=$1 world=$2
  shift 2
  if [[ $world == *.world ]]; then
    "$rvx" build "$world" -o "$name.rvx" >/dev/null 2>&1 || fail "rvx build of $world failed"
    world=$name.rvx
  fi
  "$rvx" render "$world" "$@" --format raw -o "$name.raw" 2>/dev/null ||
    fail "rvx render $* of $world failed"
  "$reference" picture "$name.raw" grad.pal 4 "$name.ppm" || fail "cannot make the picture $name.ppm"
}

# shows NAME: waits up to 10 s for the window to show NAME.ppm.
shows() {
  for ((i = 0; i < 40; i++)); do
    "$xwindow" grab "$wid" window.ppm || fail "cannot grab the window"
    "$reference" compare window.ppm "$1.ppm" 2>compare.txt && return 0
    sleep 0.25
  done
  fail "the window does not show '$1': $(cat compare.txt); stderr: $(cat stderr.txt)"
}

# waits_for FILE LINE: waits up to 10 s for the whole line in FILE.
waits_for() {
  for ((i = 0; i < 100; i++)); do
    grep -qxF -- "$2" "$1" && return 0
    sleep 0.1
  done
  fail "no line '$2' in $1: $(cat "$1")"
}

# the_view: F2, then the --view line it prints (the newest).
the_view() {
  local before
  before=$(wc -l <stdout.txt)
  xdotool key F2
  for ((i = 0; i < 100; i++)); do
    [[ $(wc -l <stdout.txt) -gt $before ]] && break
    sleep 0.1
  done
  [[ $(wc -l <stdout.txt) == $((before + 1)) ]] || fail "F2 printed no view: $(cat stdout.txt)"
  tail -n 1 stdout.txt
}

title() {
  xdotool getwindowname "$wid"
}

# A save as editors make it: the new text written beside, then renamed over.
save() {
  printf '%s\n' "$1" >hall.world.new && mv hall.world.new hall.world || fail "cannot save"
}

# preview WORLD [OPTION...]: starts rvx view and waits for its window.
preview() {
  "$rvx" view "$@" >stdout.txt 2>stderr.txt &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^rvx view $1 - " 2>/dev/null |
    head -1)
  [[ -n $wid ]] || fail "the window did not appear; stderr: $(cat stderr.txt)"
  timeout 10 xdotool windowfocus --sync "$wid" || fail "cannot give the window the keyboard"
  sleep "$settle"
}

# ends LINES: Escape ends rvx view with status 0, having printed LINES lines
# on standard error.
ends() {
  xdotool key Escape
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "Escape did not end rvx view"
  wait "$pid"
  local status=$?
  pid=
  [[ $status == 0 ]] || fail "exit status $status after Escape, expected 0; stderr: $(cat stderr.txt)"
  [[ $(wc -l <stderr.txt) == "$1" ]] || fail "standard error holds other than $1 lines: $(cat stderr.txt)"
  [[ ! -e torvel-0001.png ]] || fail "a screenshot appeared"
}

original=$(cat hall.world)
raised=${original/sector hall 10/sector hall 20}
[[ $raised != "$original" ]] || fail "the source has no 'sector hall 10'"

if [[ $mode == world-file ]]; then
  # A world file, from its own viewer at quality 3; the keys of play act.
  "$rvx" build hall.world -o hall.rvx >/dev/null || fail "rvx build failed"
  expect start hall.rvx --quality 3
  preview hall.rvx --quality 3
  shows start
  [[ $(title) == 'rvx view hall.rvx - sector 1 at 120.0, 150.0 heading 160' ]] ||
    fail "the title at the start is '$(title)'"
  xdotool key 2
  expect quality2 hall.rvx --quality 2
  cmp -s start.raw quality2.raw && fail "qualities 3 and 2 draw the same picture"
  shows quality2

  # rvx build writes a new world over it: shown at once, at quality 2 still.
  save "$raised"
  "$rvx" build hall.world -o hall.rvx >/dev/null || fail "rvx build failed"
  waits_for stderr.txt "rvx: 'hall.rvx' rebuilt"
  expect raised hall.rvx --quality 2
  cmp -s quality2.raw raised.raw && fail "the raised floor draws the same picture"
  shows raised

  # Written in place with what the loader refuses: the picture stays.
  printf 'not a world' >hall.rvx
  waits_for stderr.txt "rvx: 'hall.rvx' is refused by the viewer's loader: wrong magic"
  sleep 1
  shows raised
  ends 2
  exit 0
fi

start_view='--view=120,150,160,1'
expect start hall.world "$start_view"
preview hall.world "$start_view"
shows start
[[ $(title) == 'rvx view hall.world - hall (sector 1) at 120.0, 150.0 heading 160' ]] ||
  fail "the title at the start is '$(title)'"

# Walk and turn; F2 gives the view, which render takes and draws as shown.
for k in Up Up Up Right Up; do
  xdotool key "$k"
  sleep "$settle"
done
walked=$(the_view)
[[ $walked == --view=*,*,*,1 ]] || fail "F2 printed '$walked'"
[[ $walked != "$start_view" ]] || fail "the walk did not move the view"
expect walked hall.world "$walked"
shows walked
IFS=, read -r x y angle sector <<<"${walked#--view=}"
[[ $(title) == "$(printf 'rvx view hall.world - hall (sector 1) at %.1f, %.1f heading %d' \
  "$x" "$y" "$angle")" ]] || fail "the title after the walk is '$(title)' for $walked"

# The hall's floor raised: the new world, at the same place.
save "$raised"
waits_for stderr.txt "rvx: 'hall.world' rebuilt"
expect raised hall.world "$walked"
cmp -s walked.raw raised.raw && fail "the raised floor draws the same picture"
shows raised
[[ $(the_view) == "$walked" ]] || fail "the rebuild moved the view"

# A source with an error: rvx build's message, and the picture stays.
save "$raised
sector"
"$rvx" build hall.world -o broken.rvx 2>build.txt >/dev/null && fail "the broken source builds"
[[ $(wc -l <build.txt) == 1 ]] || fail "rvx build printed: $(cat build.txt)"
waits_for stderr.txt "$(cat build.txt)"
sleep 1
shows raised
kill -0 "$pid" 2>/dev/null || fail "rvx view ended on a source with an error"

# The sectors in another order: sector 1 is now the pit, which does not hold
# the place; the view starts again at the world's viewer, in the hall, now
# sector 2.
reordered=$(awk '/^sector pit/ { pit = 1 } pit && /^viewer/ { pit = 0 }
  { if (pit) p = p $0 "\n"; else rest = rest $0 "\n" }
  END { printf "%s", p rest }' <<<"$raised")
[[ $(head -n 1 <<<"$reordered") == 'sector pit -30' ]] || fail "cannot reorder: $reordered"
save "$reordered"
waits_for stderr.txt "rvx: 'hall.world' rebuilt; the view $(printf '(%.1f, %.1f)' "$x" "$y") is not inside sector 1 of the new world: it starts again from the world's viewer"
expect reordered hall.world
shows reordered
[[ $(title) == 'rvx view hall.world - hall (sector 2) at 120.0, 150.0 heading 160' ]] ||
  fail "the title after the reorder is '$(title)'"

ends 3
[[ $(wc -l <stdout.txt) == 2 ]] || fail "standard output holds more than the views: $(cat stdout.txt)"
exit 0
