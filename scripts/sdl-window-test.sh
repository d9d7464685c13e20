#!/usr/bin/env bash
# End-to-end tests of the torvel window on a virtual X display, driven with
# xdotool as a person would drive it.
#
#   sdl-window-test.sh play TORVEL RVX XWINDOW REFERENCE SOURCE_DIR
#       Runs tests/sdl/window_input.txt in the window, compares the window
#       with the headless run's screens, checks the console lines on standard
#       output, a Ctrl+F5 screenshot and the exit status after the final
#       screen is dismissed.
#   sdl-window-test.sh record TORVEL RVX XWINDOW REFERENCE SOURCE_DIR
#       Plays the demo world in the window with TORVEL_RECORD set (keys and
#       the mouse), takes Ctrl+F5 screenshots at checkpoints, replays the
#       recording with rvx play and compares each screenshot and the closing
#       screen with the replay's.
#   sdl-window-test.sh close:STATE TORVEL RVX XWINDOW REFERENCE SOURCE_DIR
#       Closes the window (WM_DELETE_WINDOW) in STATE: prompt, start, loader,
#       play or final; the program must end at once with status 0. At the
#       prompt TORVEL_RECORD names a file that cannot be made: one line says so.
#   sdl-window-test.sh kill TORVEL RVX XWINDOW REFERENCE SOURCE_DIR
#       Plays the demo world in the window with TORVEL_RECORD set for a few
#       seconds and kills the program (SIGKILL): the recording it leaves is
#       whole up to its last write, and rvx play replays it up to the cut,
#       says it was cut, ends with status 0 and has played more than a
#       second of the session (its one-second ticks).
#   sdl-window-test.sh refuse:WHAT TORVEL RVX XWINDOW REFERENCE SOURCE_DIR
#       TORVEL_RECORD names the world (world), a hard link to it (link) or a
#       file that is not a recording (other): one line says the session is
#       not recorded, play goes on to a normal end, and the file is byte for
#       byte as it was.
#   sdl-window-test.sh argument TORVEL RVX XWINDOW REFERENCE SOURCE_DIR
#       An argument on the command line is named as ignored in one line and
#       the program runs as usual.
#   sdl-window-test.sh no-display TORVEL
#       Without a display the program must say so on one line and exit 1.
#
# Exits 77 (skipped) when xvfb-run or xdotool is missing.
set -uo pipefail

mode=$1
torvel=$2

fail() {
  echo "sdl-window-test: $*" >&2
  exit 1
}

if [[ $mode == no-display ]]; then
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \
    timeout 20 "$torvel" 2>&1 >/dev/null)
  status=$?
  [[ $status == 1 ]] || fail "exit status $status without a display, expected 1"
  [[ $(printf '%s\n' "$out" | wc -l) == 1 && $out == "torvel: "* ]] ||
    fail "expected one line on standard error, got: $out"
  exit 0
fi

rvx=$3
xwindow=$4
reference=$5
source_dir=$6

# shellcheck source=scripts/under-xvfb.sh
source "$(dirname "$0")/under-xvfb.sh"
under_xvfb sdl-window-test "$0" "$@"

work=$(mktemp -d /tmp/torvel-window-XXXXXX)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  rm -rf "$work" "$work-before"
}
trap cleanup EXIT
cd "$work" || exit 1

world=$source_dir/tests/sdl/window_world.src
[[ $mode == record || $mode == kill ]] && world=$source_dir/data/tsunami.world
"$rvx" build "$world" -o tsunami.rvx >/dev/null || fail "rvx build failed"
"$rvx" palette -o grad.pal >/dev/null || fail "rvx palette failed"
if [[ $mode == close:loader ]]; then
  printf 'not a world' >tsunami.rvx
fi
# The file TORVEL_RECORD names when it must be refused, and a copy of it
# (outside the folder) to compare with afterwards.
target=
case $mode in
  refuse:world) target=tsunami.rvx ;;
  refuse:link)
    target=world-copy.rvx
    ln tsunami.rvx "$target" || fail "cannot make a hard link"
    ;;
  refuse:other)
    target=notes.txt
    printf 'my notes\nwhich are not a recording\n' >"$target"
    ;;
esac
if [[ -n $target ]]; then
  before=$work-before
  mkdir "$before" || fail "cannot make $before"
  cp -p "$target" "$before/target" && cp -p tsunami.rvx "$before/world" ||
    fail "cannot copy $target"
fi

export SDL_VIDEODRIVER=x11 TORVEL_SQUARE_PIXELS=1 TORVEL_MOUSE_SENSITIVITY=1
export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
# Time for the program to take each action; more for the sanitizer build.
settle=${TORVEL_WINDOW_TEST_SETTLE:-0.25}

if [[ $mode == record || $mode == kill ]]; then export TORVEL_RECORD=session.script; fi
# A recording that cannot be written is named once, and the program goes on.
if [[ $mode == close:prompt ]]; then export TORVEL_RECORD=no-such-folder/session.script; fi
if [[ -n $target ]]; then export TORVEL_RECORD=$target; fi
arguments=()
if [[ $mode == argument ]]; then arguments=(--fullscreen); fi
"$torvel" "${arguments[@]}" >stdout.txt 2>stderr.txt &
pid=$!

wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^TORVEL$' 2>/dev/null | head -1)
[[ -n $wid ]] || fail "the window did not appear; stderr: $(cat stderr.txt)"
timeout 10 xdotool windowfocus --sync "$wid" || fail "cannot give the window the keyboard"
sleep "$settle"

# Waits up to $1 seconds for the program to end; sets $status.
wait_end() {
  local tenths=$(($1 * 10))
  for ((i = 0; i < tenths; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end within $1 s; stdout: $(cat stdout.txt)"
  fi
  wait "$pid"
  status=$?
  pid=
}

act() {
  case $1 in
    type) xdotool type --delay 40 "$2" ;;
    key) xdotool key "$2" ;;
    mouse | free-mouse) xdotool mousemove_relative -- "$2" "$3" ;;
    release) xdotool key ctrl+F10 ;;
    click) xdotool click 1 ;;
    grab)
      sleep 1
      "$xwindow" grab "$wid" "$2.window.ppm" || fail "cannot grab the window"
      ;;
    *) fail "unknown action $1" ;;
  esac
  sleep "$settle"
}

if [[ $mode == play ]]; then
  while read -r verb a b; do
    [[ -z $verb || $verb == \#* ]] && continue
    # The final Escape comes after the screenshot check.
    [[ $verb == key && $a == Escape ]] && continue
    act "$verb" "$a" "$b"
  done <"$source_dir/tests/sdl/window_input.txt"

  xdotool key ctrl+F5
  sleep 1
  [[ -s torvel-0001.png ]] || fail "Ctrl+F5 wrote no torvel-0001.png"
  grep -qx "torvel: screenshot written to 'torvel-0001.png'" stderr.txt ||
    fail "no line about the screenshot on stderr: $(cat stderr.txt)"

  act key Escape
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the final screen did not stay until a key was pressed"
  xdotool key space
  wait_end 10
  [[ $status == 0 ]] || fail "exit status $status, expected 0; stderr: $(cat stderr.txt)"

  for line in 'TORVEL v0.9' 'March, 2003 - Created by Ilse Varno' \
    'Select Quality (1 = best, 3 = worst) : 2' 'press enter to begin, escape to exit' \
    'Info and updates on TORVEL can be found at...' \
    'Please send any questions or comments to...'; do
    grep -qxF "$line" stdout.txt || fail "standard output lacks the line '$line'"
  done
  grep -Eqx 'Average FPS: [0-9]+' stdout.txt || fail "standard output lacks the average"
  grep -Eqx 'Maximum FPS: [0-9]+' stdout.txt || fail "standard output lacks the maximum"
  [[ $(tail -n 12 stdout.txt | head -n 1) == "Average FPS:"* ]] ||
    fail "the closing screen is not the last twelve lines of standard output"

  mkdir expected
  "$reference" "$source_dir/tests/sdl/window_input.txt" 4 expected >/dev/null ||
    fail "the headless reference run failed"
  for shot in expected/*.expected.ppm; do
    name=$(basename "$shot" .expected.ppm)
    "$reference" compare "$name.window.ppm" "$shot" ||
      fail "the window's '$name' screen differs from the headless run's"
  done
  exit 0
fi

if [[ $mode == record ]]; then
  # A checkpoint: a screenshot of the settled picture, then F1, a key that
  # play ignores, so that the recording shows the pass it was taken in.
  shots=0
  checkpoint() {
    sleep 1
    xdotool key ctrl+F5
    sleep 0.7
    shots=$((shots + 1))
    [[ -s $(printf 'torvel-%04d.png' $shots) ]] || fail "Ctrl+F5 wrote no screenshot $shots"
    act key F1
  }
  act type 2
  act key Return
  act key Return
  for _ in 1 2 3 4 5; do act key Up; done
  act mouse 40 0
  act mouse 0 -30
  act key Right
  act key 1
  checkpoint
  act mouse -70 0
  act key Up
  act key Up
  act key 3
  act mouse 0 25
  checkpoint
  act key Left
  act mouse 25 -15
  act key 2
  act mouse 0 -40
  checkpoint
  act key Escape
  sleep 1
  xdotool key space
  wait_end 10
  [[ $status == 0 ]] || fail "exit status $status, expected 0; stderr: $(cat stderr.txt)"
  grep -v '^torvel: screenshot written' stderr.txt >other-stderr.txt
  [[ ! -s other-stderr.txt ]] || fail "unexpected lines on stderr: $(cat other-stderr.txt)"
  [[ -s session.script ]] || fail "TORVEL_RECORD wrote no session.script"
  grep -q '^mouse ' session.script || fail "the recording has no mouse motion: $(cat session.script)"
  [[ $(grep -c '^key F1$' session.script) == 3 ]] ||
    fail "the recording does not show the three checkpoints: $(cat session.script)"

  # The replay, with the replay's own screenshot just before each F1 is read.
  awk '/^key F1$/ { n++; print "save replay-" n ".png" } { print } END { print "save closing.txt" }'     session.script >replay.script
  "$rvx" play replay.script >replay.txt 2>replay-stderr.txt ||
    fail "rvx play of the recording failed ($?): $(cat replay-stderr.txt)"
  [[ ! -s replay-stderr.txt ]] || fail "rvx play said: $(cat replay-stderr.txt)"
  for ((k = 1; k <= shots; k++)); do
    cmp -s "$(printf 'torvel-%04d.png' $k)" "replay-$k.png" ||
      fail "checkpoint $k: the window's screenshot differs from the replay's picture"
  done
  [[ $(tail -n 12 stdout.txt) == "$(tail -n 12 replay.txt)" ]] ||
    fail "the closing screens differ: window $(tail -n 12 stdout.txt | head -2), replay $(tail -n 12 replay.txt | head -2)"
  [[ $(head -n 2 closing.txt) == "$(tail -n 12 stdout.txt | head -n 2)" ]] ||
    fail "the replay's closing screen differs from the window's"
  exit 0
fi

if [[ $mode == kill ]]; then
  act type 2
  act key Return
  act key Return
  # A few seconds of play, walking and turning, then the program is killed
  # where it stands.
  for _ in 1 2 3 4 5 6; do
    act key Up
    act mouse 30 0
    act key Right
    act mouse 0 -20
  done
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it was killed"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  pid=
  [[ -s session.script ]] || fail "the killed session left no recording"
  [[ $(head -c 26 session.script) == '# TORVEL session recording' ]] ||
    fail "the recording does not start with its header: $(head -n 1 session.script)"
  [[ -z $(tail -c 1 session.script) ]] || fail "the recording ends in the middle of a line"
  if grep -q '^# end:' session.script; then fail "a killed session's recording has an end"; fi
  ticks=$(grep -c '^ticks ' session.script)
  [[ $ticks -ge 2 ]] || fail "the recording holds $ticks one-second ticks: $(cat session.script)"

  "$rvx" play session.script --state >replay.txt 2>replay-stderr.txt
  status=$?
  [[ $status == 0 ]] || fail "rvx play of the cut recording: status $status: $(cat replay-stderr.txt)"
  [[ $(wc -l <replay-stderr.txt) == 2 ]] ||
    fail "expected two lines from rvx play, got: $(cat replay-stderr.txt)"
  grep -qx 'rvx: session.script: the recording was cut short (it has no "# end:" line); it plays up to the cut' \
    replay-stderr.txt || fail "rvx play did not say the recording was cut: $(cat replay-stderr.txt)"
  passes=$(sed -n 's/^rvx: session.script: replayed up to the cut, \([0-9]*\) passes of play$/\1/p' \
    replay-stderr.txt)
  [[ -n $passes && $passes -gt 0 ]] ||
    fail "rvx play did not say how many passes it replayed: $(cat replay-stderr.txt)"
  # meter FRAMES TOTAL MAX SECONDS AVERAGE: the replay went through the
  # session's one-second ticks, more than a second of play.
  read -r _ _ total _ seconds _ < <(grep '^meter ' replay.txt)
  [[ ${seconds:-0} -ge 2 && ${total:-0} -gt 0 ]] ||
    fail "the replay played $seconds seconds ($total frames counted, $passes passes) of the session"
  exit 0
fi

if [[ -n $target ]]; then
  act type 1
  act key Return
  act key Return
  act key Up
  act mouse 20 0
  act key Up
  sleep 1.5
  act key Escape
  sleep 0.5
  xdotool key space
  wait_end 10
  [[ $status == 0 ]] || fail "exit status $status, expected 0; stderr: $(cat stderr.txt)"
  case $mode in
    refuse:world | refuse:link) why="it is the world 'tsunami.rvx'" ;;
    refuse:other) why="it exists and is not a recording" ;;
  esac
  expected="torvel: cannot record the session to '$target': $why; playing on without it"
  [[ $(cat stderr.txt) == "$expected" ]] ||
    fail "expected the one line '$expected' on stderr, got: $(cat stderr.txt)"
  cmp -s "$target" "$before/target" || fail "$target was changed"
  cmp -s tsunami.rvx "$before/world" || fail "the world was changed"
  [[ $(stat -c %s "$target") == $(stat -c %s "$before/target") ]] || fail "$target was cut"
  grep -Eqx 'Average FPS: [0-9]+' stdout.txt || fail "play did not go on to the closing screen"
  exit 0
fi

case $mode in
  argument) marker='^March, 2003 - Created by Ilse Varno$' ;;
  close:prompt) marker='^March, 2003 - Created by Ilse Varno$' ;;
  close:start)
    act type 1
    act key Return
    marker='^press enter to begin, escape to exit$'
    ;;
  close:loader)
    act type 1
    act key Return
    act key Return
    marker='^Invalid File Format$'
    ;;
  close:play)
    act type 1
    act key Return
    act key Return
    sleep 0.5
    marker='^press enter to begin, escape to exit$'
    ;;
  close:final)
    act type 1
    act key Return
    act key Escape
    sleep 0.5
    marker='^Average FPS:'
    ;;
  *) fail "unknown mode $mode" ;;
esac
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended before the window was closed"
grep -Eq "$marker" stdout.txt || fail "not in the expected state; stdout: $(cat stdout.txt)"
"$xwindow" close "$wid" || fail "cannot send the close request"
wait_end 5
[[ $status == 0 ]] || fail "exit status $status after closing the window, expected 0"
if [[ $mode == argument ]]; then
  [[ $(cat stderr.txt) == "torvel: TORVEL takes no arguments; '--fullscreen' is ignored" ]] ||
    fail "expected one line about the argument on stderr, got: $(cat stderr.txt)"
fi
if [[ $mode == close:prompt ]]; then
  [[ $(cat stderr.txt) == "torvel: cannot record the session to 'no-such-folder/session.script': No such file or directory; playing on without it" ]] ||
    fail "expected one line about the recording on stderr, got: $(cat stderr.txt)"
fi
exit 0
