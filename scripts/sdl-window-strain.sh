#!/usr/bin/env bash
# The torvel window under strain, on a virtual X display with a window
# manager (openbox), driven with xdotool.
#
#   sdl-window-strain.sh strain TORVEL RVX XWINDOW SOURCE_DIR
#       Plays the demo world through rounds of strain. Each round: a flood of
#       mouse motions of every size and key presses (with held keys that
#       repeat), resizes, full screen on and off (Alt+Enter and the window
#       manager's own request), the focus taken away and given back, the
#       mouse let go (Ctrl+F10) and taken again with a click. Then Escape, the
#       closing screen, a key: exit status 0, the closing screen on standard
#       output, nothing on standard error (so no sanitizer report and no
#       leak), and resident memory after the last round no more than after
#       the first round plus a small margin.
#   sdl-window-strain.sh close TORVEL RVX XWINDOW SOURCE_DIR
#       Closes the window (WM_DELETE_WINDOW) in the middle of a flood during
#       play: the program must end within a few seconds with status 0 and
#       nothing on standard error.
#
# Settings (environment): TORVEL_STRAIN_ROUNDS (default 3),
# TORVEL_STRAIN_MOTIONS and TORVEL_STRAIN_KEYS (per round, default 8000 and
# 2000), TORVEL_STRAIN_RESIZES (per round, default 34),
# TORVEL_STRAIN_MEMORY_MARGIN_KB (default 16384). The numbers each round
# produced are printed.
#
# Exits 77 (skipped) when xvfb-run, xdotool or openbox is missing.
set -uo pipefail

mode=$1
torvel=$2
rvx=$3
xwindow=$4
source_dir=$5

fail() {
  echo "sdl-window-strain: $*" >&2
  exit 1
}

if [[ -z ${TORVEL_STRAIN_INNER:-} ]]; then
  for tool in xvfb-run xdotool xauth xprop openbox xmessage; do
    if ! command -v "$tool" >/dev/null; then
      echo "sdl-window-strain: skipped: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
  TORVEL_STRAIN_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$0" "$@"
fi

# The same strain every run.
RANDOM=13
rounds=${TORVEL_STRAIN_ROUNDS:-3}
motions=${TORVEL_STRAIN_MOTIONS:-8000}
keys=${TORVEL_STRAIN_KEYS:-2000}
resizes=${TORVEL_STRAIN_RESIZES:-34}
margin_kb=${TORVEL_STRAIN_MEMORY_MARGIN_KB:-16384}

work=$(mktemp -d /tmp/torvel-strain-XXXXXX)
pid=
wm=
decoy=
flood=
cleanup() {
  for p in $flood $pid $decoy $wm; do
    if kill -0 "$p" 2>/dev/null; then kill "$p" 2>/dev/null; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

"$rvx" build "$source_dir/data/tsunami.world" -o tsunami.rvx >/dev/null || fail "rvx build failed"
"$rvx" palette -o grad.pal >/dev/null || fail "rvx palette failed"

openbox --sm-disable >openbox.log 2>&1 &
wm=$!
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  fail "the window manager did not start: $(cat openbox.log)"

# A second window to give the focus to.
xmessage -name torvel-decoy -geometry 200x80+10+10 'somewhere else' >/dev/null 2>&1 &
decoy=$!
decoy_wid=$(timeout 20 xdotool search --sync --onlyvisible --classname '^torvel-decoy$' 2>/dev/null | head -1)
[[ -n $decoy_wid ]] || fail "the second window did not appear"

export SDL_VIDEODRIVER=x11 TORVEL_MOUSE_SENSITIVITY=1
# The sanitizer build: every report and every leak is an error. The window
# library loads the GL driver when it makes its renderer and unloads it at
# the end, after which the leak checker takes what the driver still holds for
# leaks of an unknown library; loaded from the start, the driver stays mapped
# and its globals keep those blocks reachable. The message bus library keeps
# one block for the life of the process on purpose.
asan_runtime=$(ldd "$torvel" 2>/dev/null | awk '/libasan\.so/ {print $3; exit}')
if [[ -n $asan_runtime ]]; then
  preload=$asan_runtime
  for lib in libGLX_mesa.so.0 dri/swrast_dri.so; do
    for dir in /usr/lib/"$(uname -m)"-linux-gnu /usr/lib64 /usr/lib; do
      if [[ -e $dir/$lib ]]; then
        preload+=":$dir/$lib"
        break
      fi
    done
  done
  printf 'leak:libdbus-1.so\n' >lsan.supp
  export LD_PRELOAD=$preload
  # A small quarantine of freed blocks, so that resident memory settles in the
  # first round and any growth after it shows.
  export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
  export LSAN_OPTIONS=suppressions=$work/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

# Gives the focus to window $1 through the window manager.
activate() {
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
    timeout 10 xdotool windowfocus --sync "$1" || fail "cannot give the focus to window $1"
}

"$torvel" >stdout.txt 2>stderr.txt &
pid=$!
unset LD_PRELOAD

wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^TORVEL$' 2>/dev/null | head -1)
[[ -n $wid ]] || fail "the window did not appear; stderr: $(cat stderr.txt)"
activate "$wid"
sleep 0.5

alive() {
  kill -0 "$pid" 2>/dev/null && return 0
  wait "$pid"
  fail "the program ended during the strain (status $?); stderr: $(head -c 3000 stderr.txt)"
}


resident_kb() {
  awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0
}

# Waits up to $1 seconds for the program to end; sets $status and $took.
wait_end() {
  local tenths=$(($1 * 10)) i
  for ((i = 0; i < tenths; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  took=$i
  kill -0 "$pid" 2>/dev/null && fail "the program did not end within $1 s"
  wait "$pid"
  status=$?
  pid=
}

# Waits up to $2 seconds for a line matching $1 on standard output.
wait_line() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -Eq "$1" stdout.txt && return 0
    sleep 0.1
  done
  fail "standard output never showed '$1'; it holds: $(tail -n 5 stdout.txt)"
}

start_play() {
  xdotool type --delay 60 1
  xdotool key Return
  wait_line '^press enter to begin, escape to exit$' 20
  sleep 0.3
  xdotool key Return
  sleep 1
  alive
}

# Mouse motions of every size: a count or two, a good sweep, and jumps of
# hundreds and thousands of pixels, in all directions.
motion_words() {
  local n=$1 i size dx dy
  for ((i = 0; i < n; i++)); do
    case $((RANDOM % 4)) in
      0) size=3 ;;
      1) size=40 ;;
      2) size=600 ;;
      *) size=4000 ;;
    esac
    dx=$((RANDOM % (2 * size + 1) - size))
    dy=$((RANDOM % (2 * size + 1) - size))
    printf 'mousemove_relative\n--\n%d\n%d\n' "$dx" "$dy"
  done
}

# Key presses: the keys of play (not Escape) and keys play ignores; every
# two hundredth a key held long enough to repeat.
key_words() {
  local n=$1 i names=(Up Down Left Right Up Up Left Right 1 2 3 h x space Return BackSpace Shift_L)
  for ((i = 0; i < n; i++)); do
    local k=${names[RANDOM % ${#names[@]}]}
    if ((i % 200 == 199)); then
      printf 'keydown\n%s\nsleep\n0.%d\nkeyup\n%s\n' "$k" $((3 + RANDOM % 6)) "$k"
    else
      printf 'key\n--delay\n0\n%s\n' "$k"
    fi
  done
}

# Runs xdotool on the words of a file, a few thousand at a time.
run_words() {
  local file=$1 words=()
  mapfile -t words <"$file"
  local i step=4000
  for ((i = 0; i < ${#words[@]}; i += step)); do
    xdotool "${words[@]:i:step}" 2>/dev/null
  done
}

flood() {
  local m=$1 k=$2
  {
    # Motions and keys mixed, in chunks.
    local c chunks=10
    for ((c = 0; c < chunks; c++)); do
      motion_words $((m / chunks))
      key_words $((k / chunks))
    done
  } >flood.words
  run_words flood.words
}

# The sizes the window is given, from a pixel to beyond the screen; every
# round goes through all of them, so the first round meets the largest.
sizes=(1x1 37x23 320x200 641x401 1280x960 2000x1500 3000x2200 959x719 100x900 1200x90
  5x700 800x3 1279x1023 480x360 2500x400 333x333 1024x768)
resize_round() {
  local n=$1 i size
  for ((i = 0; i < n; i++)); do
    size=${sizes[i % ${#sizes[@]}]}
    xdotool windowsize "$wid" "${size%x*}" "${size#*x}" 2>/dev/null
    # Motion and a key between the resizes, as a player would go on playing.
    xdotool mousemove_relative -- $((RANDOM % 200 - 100)) $((RANDOM % 200 - 100)) key --delay 0 Up 2>/dev/null
    sleep 0.05
  done
  xdotool windowsize "$wid" 960 720 2>/dev/null
}

fullscreen_round() {
  local i
  for ((i = 0; i < 4; i++)); do
    xdotool key alt+Return
    sleep 0.3
    xdotool mousemove_relative -- 50 -20 key --delay 0 Left 2>/dev/null
    xdotool key alt+Return
    sleep 0.3
  done
  for ((i = 0; i < 2; i++)); do
    "$xwindow" fullscreen "$wid" on || fail "cannot ask for full screen"
    sleep 0.3
    "$xwindow" fullscreen "$wid" off || fail "cannot ask to leave full screen"
    sleep 0.3
  done
}

focus_round() {
  local i
  for ((i = 0; i < 2; i++)); do
    xdotool key --delay 0 Up Up
    activate "$decoy_wid"
    # Typing and moving while the window does not have the keyboard.
    xdotool key --delay 0 Up Left 2 mousemove_relative -- 300 100 2>/dev/null
    sleep 0.3
    activate "$wid"
    sleep 0.2
    # The focus came back with the mouse let go: a click takes it.
    xdotool mousemove --window "$wid" 200 150 click 1
    sleep 0.2
  done
}

release_round() {
  local i
  for ((i = 0; i < 2; i++)); do
    xdotool key ctrl+F10
    sleep 0.2
    xdotool mousemove --window "$wid" 100 100 mousemove_relative -- 40 30 mousemove_relative -- -500 200 2>/dev/null
    xdotool mousemove --window "$wid" 250 200 click 1
    sleep 0.2
    xdotool mousemove_relative -- 30 -10 2>/dev/null
  done
}

if [[ $mode == close ]]; then
  start_play
  # A flood in the background; the window is closed in the middle of it.
  motion_words 60000 >flood.words
  key_words 5000 >>flood.words
  run_words flood.words &
  flood=$!
  sleep 1.5
  alive
  "$xwindow" close "$wid" || fail "cannot send the close request"
  wait_end 5
  kill "$flood" 2>/dev/null
  wait "$flood" 2>/dev/null
  flood=
  [[ $status == 0 ]] || fail "exit status $status after closing the window, expected 0; stderr: $(head -c 3000 stderr.txt)"
  [[ ! -s stderr.txt ]] || fail "standard error is not empty: $(head -c 3000 stderr.txt)"
  echo "sdl-window-strain: closed in the middle of a flood: ended after $((took / 10)).$((took % 10)) s with status 0"
  exit 0
fi

[[ $mode == strain ]] || fail "unknown mode $mode"

start_play
first_kb=$(resident_kb)
after_first_kb=0
largest_kb=0
events=0
started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  flood "$motions" "$keys"
  alive
  resize_round "$resizes"
  alive
  fullscreen_round
  alive
  focus_round
  alive
  release_round
  alive
  events=$((events + motions + keys))
  sleep 1
  kb=$(resident_kb)
  ((round == 1)) && after_first_kb=$kb
  ((kb > largest_kb)) && largest_kb=$kb
  echo "sdl-window-strain: round $round: $((round * motions)) motions, $((round * keys)) keys," \
    "$((round * resizes)) resizes, $((round * 12)) full-screen changes, $((round * 2)) focus" \
    "changes, $((round * 2)) mouse releases so far; resident memory $kb KiB"
done
seconds=$((SECONDS - started))

xdotool key Escape
wait_line '^Average FPS:' 30
sleep 1
alive
xdotool key space
wait_end 30
[[ $status == 0 ]] || fail "exit status $status, expected 0; stderr: $(head -c 3000 stderr.txt)"
[[ ! -s stderr.txt ]] || fail "standard error is not empty: $(head -c 3000 stderr.txt)"
grep -Eqx 'Average FPS: [0-9]+' stdout.txt || fail "standard output lacks the average"
grep -Eqx 'Maximum FPS: [0-9]+' stdout.txt || fail "standard output lacks the maximum"
echo "sdl-window-strain: $rounds rounds in $seconds s, $events motions and key presses;" \
  "resident memory $first_kb KiB at the start of play, $after_first_kb KiB after the first" \
  "round, $largest_kb KiB at most after a round; $(grep -E '^(Average|Maximum) FPS' stdout.txt | tr '\n' ' ')"
if ((rounds > 1 && largest_kb > after_first_kb + margin_kb)); then
  fail "resident memory grew from $after_first_kb KiB after the first round to $largest_kb KiB"
fi
exit 0
