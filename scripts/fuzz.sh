#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#       SECONDS per target, default 60; the targets named, default all.
# Each target runs in libFuzzer's fork mode with one worker per core (or
# $TORVEL_FUZZ_JOBS workers). The build lives in build-fuzz/ (or
# $TORVEL_FUZZ_BUILD_DIR). Every target starts from its seed corpus in
# fuzz/corpus/<target>/ and keeps what it finds in the build folder's
# corpus/<target>/, so later runs go on from there. An input that crashes,
# hangs (more than a second), runs out of memory or trips a sanitizer is saved
# under fuzz/findings/ and makes the script fail; so does a target that cannot
# run at all. Each target's executions and executions per second are printed.
set -uo pipefail

seconds="${1:-60}"
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "fuzz.sh: SECONDS must be a whole number of at least 1, not '$seconds'" >&2
  exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TORVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
findings="$root/fuzz/findings"
all_targets=(fuzz_world fuzz_palette fuzz_answer fuzz_source fuzz_script fuzz_caster)
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [[ " ${all_targets[*]} " != *" $target "* ]]; then
    echo "fuzz.sh: no fuzz target '$target' (there are: ${all_targets[*]})" >&2
    exit 2
  fi
done
jobs="${TORVEL_FUZZ_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[0-9]+$ ]] || ((jobs < 1)); then
  echo "fuzz.sh: TORVEL_FUZZ_JOBS must be a whole number of at least 1, not '$jobs'" >&2
  exit 2
fi

# The longest input each target is given, in bytes.
declare -A max_len=([fuzz_world]=16384 [fuzz_palette]=1024 [fuzz_answer]=320 [fuzz_source]=4096 [fuzz_script]=2048 [fuzz_caster]=16384)
# Tokens that help a target past its syntax.
declare -A dictionary=([fuzz_answer]=answer.dict [fuzz_source]=source.dict [fuzz_script]=script.dict)

bash "$root/scripts/install-deps.sh" fuzz || exit 1

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVEL_FUZZ=ON \
  -DTORVEL_BUILD_TESTS=OFF -DTORVEL_BUILD_BENCH=OFF -DTORVEL_WITH_SDL=OFF >/dev/null || exit 1
cmake --build "$build" --target "${targets[@]}" -- -j "$(nproc)" >/dev/null || {
  echo "fuzz.sh: the fuzz build failed" >&2
  cmake --build "$build" --target "${targets[@]}" 2>&1 | tail -n 40 >&2
  exit 1
}

mkdir -p "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  log="$build/$target.log"
  mkdir -p "$work"
  # Fork mode would pass over hangs and running out of memory; here they fail.
  options=(
    -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0
    -max_total_time="$seconds" -timeout=1 -max_len="${max_len[$target]}"
    -artifact_prefix="$findings/$target-"
  )
  if [[ -n "${dictionary[$target]:-}" ]]; then
    options+=(-dict="$root/fuzz/${dictionary[$target]}")
  fi
  echo "fuzz.sh: running $target for ${seconds} s with $jobs workers"
  "$build/fuzz/$target" "${options[@]}" "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  # The fork mode's progress lines: "#EXECUTIONS: cov: ... corp: N ...".
  runs="$(sed -n 's/^#\([0-9][0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)"
  elapsed="$(sed -n 's/^#[0-9][0-9]*: cov:.* time: \([0-9]*\)s.*/\1/p' "$log" | tail -n 1)"
  elapsed="${elapsed:-0}"
  corpus="$(sed -n 's/^#[0-9][0-9]*: cov:.* corp: \([0-9]*\).*/\1/p' "$log" | tail -n 1)"
  if ((status == 0)) && [[ -n "$runs" ]]; then
    echo "fuzz.sh: $target: ${runs} executions, $((runs / (elapsed > 0 ? elapsed : 1))) per second," \
      "corpus of ${corpus:-?} inputs, no findings"
  else
    failed=1
    echo "fuzz.sh: $target FAILED (exit status $status, ${runs:-?} executions); its log:" >&2
    # The first report, up to its summary, and where the input was saved.
    awk '/ERROR|runtime error/ {on = 1} on && n < 40 {print; n++} /^SUMMARY/ && on {exit}' \
      "$log" >&2
    grep -E 'Test unit written' "$log" | head -n 1 >&2
    echo "fuzz.sh: full log in $log; inputs that failed are in $findings/" >&2
  fi
done

if ((failed)); then
  echo "fuzz.sh: findings; reproduce one with: $build/fuzz/TARGET FILE" >&2
  exit 1
fi
echo "fuzz.sh: all targets ran for ${seconds} s each with no findings"
