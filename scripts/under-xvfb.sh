# Sourced by the window tests: runs the test again on a virtual X display.
#
#   under_xvfb NAME "$0" "$@"
#       Returns at once when already on it. Otherwise exits 77 (skipped,
#       saying which tool NAME lacks) when xvfb-run, xdotool or xauth is
#       missing, else runs the script again under xvfb-run, on a screen large
#       enough for the window at four times 320x200, in place of this process.
under_xvfb() {
  local name=$1 tool
  shift
  [[ -n ${TORVEL_WINDOW_TEST_INNER:-} ]] && return 0
  for tool in xvfb-run xdotool xauth; do
    if ! command -v "$tool" >/dev/null; then
      echo "$name: skipped: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
  TORVEL_WINDOW_TEST_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$@"
}
