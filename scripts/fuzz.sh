#!/usr/bin/env bash
# A maintainer's fuzz run: installs clang and its libFuzzer runtime, builds
# every fuzz target with AddressSanitizer, UndefinedBehaviorSanitizer and
# coverage in every library they link (build-fuzz/), and runs each from a copy
# of its seed corpus for the given seconds, a few at a time. Prints a table of
# executions, coverage at the start and at the end, and findings; exits
# non-zero when any target found a crash, leak, timeout or undefined
# behaviour. The inputs that caused a finding are kept under
# build-fuzz/fuzz-run/<target>/findings/.
#
#   bash scripts/fuzz.sh [seconds per target, default 60]
#   bash scripts/fuzz.sh --build-only
#
# --build-only builds every target and stops: the test command runs it so
# that the code keeps building with the compiler the fuzz run uses.
# QV_FUZZ_UNITY=ON compiles each target's sources in batches (quicker).
# QV_FUZZ_BUILD_DIR, QV_FUZZ_JOBS (build jobs, default nproc) and
# QV_FUZZ_PARALLEL (targets at a time, default 3) change the defaults;
# QV_FUZZ_ONLY=<regex> runs only the targets whose names match.
set -euo pipefail
# A step that fails stops the run with the step named, never silently.
trap 'echo "fuzz: stopped with status $? at line $LINENO: $BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [seconds per target] | --build-only" >&2
  exit 2
fi
build=${QV_FUZZ_BUILD_DIR:-build-fuzz}
[[ "$build" = /* ]] || build="$top/$build"
jobs=${QV_FUZZ_JOBS:-$(nproc)}
parallel=${QV_FUZZ_PARALLEL:-3}
only=${QV_FUZZ_ONLY:-}

# The suite's own packages, and clang with its libFuzzer runtime.
bash scripts/install-deps.sh clang libclang-rt-dev

# Targets that are only built (never run) need no debug information; a run
# keeps it whole for the findings' stack traces.
debug=-g
[ "$build_only" -eq 0 ] || debug=-g0
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="$debug" -DCMAKE_CXX_FLAGS_DEBUG="$debug" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_BUILD_FUZZ=ON -DQV_SANITIZE=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF \
  -DQV_UNITY_BUILD="${QV_FUZZ_UNITY:-OFF}"
list="$build/fuzz_targets.txt"
targets=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  if [ -n "$only" ] && ! [[ "$name" =~ $only ]]; then continue; fi
  targets+=("$name")
  echo "$corpus" >"$build/.corpus-$name"
done <"$list"
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $list" >&2
  exit 2
fi
# The libraries loaded by name at run time are built as well.
extra=()
ninja -C "$build" -t targets all | grep -q '^tmtick32:' && extra+=(tmtick32)
cmake --build "$build" -j "$jobs" -t "${targets[@]}" "${extra[@]}"
if [ "$build_only" -eq 1 ]; then
  echo "fuzz: ${#targets[@]} targets built in $build"
  exit 0
fi

run="$build/fuzz-run"
rm -rf "$run"
mkdir -p "$run"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target: its seeds copied into a corpus of its own (the fuzzer adds to
# the first corpus folder, and the committed seeds stay as they are).
fuzz_one() {
  local name=$1 corpus dir
  corpus=$(cat "$build/.corpus-$name")
  dir="$run/$name"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp -R "$corpus"/. "$dir/corpus/"
  local rc=0
  (cd "$dir" && "$build/bin/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$dir/findings/" corpus >log.txt 2>&1) || rc=$?
  echo "$rc" >"$dir/rc"
}
export -f fuzz_one
export build run seconds

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'fuzz_one "$@"' _ {}

# What a target found, as the finding names itself: the target's own report
# (the lines it printed after the fuzzer's last progress line, before the
# sanitizer's or the fuzzer's error), the error line, and the input kept;
# else the log's last lines.
name_finding() {
  local name=$1 dir=$2 rc=$3 log=$2/log.txt report
  echo
  echo "== $name: exit $rc"
  report=$(awk '/^#[0-9]+[ \t]/ { body = ""; lines = 0; next }
                /^==[0-9]+==/ || /^(INFO|MS|Base|artifact_prefix|stat::|Done)/ { if (body != "") { print body; exit } next }
                lines < 40 { body = body (body == "" ? "" : "\n") $0; ++lines }' "$log")
  [ -z "$report" ] || printf '%s\n' "$report"
  grep -m2 -E 'ERROR: [A-Za-z]+|SUMMARY: ' "$log" || true
  local kept
  kept=$(find "$dir/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | awk 'NR <= 5')
  if [ -n "$kept" ]; then
    printf 'input kept: %s\n' $kept
  else
    echo "no input kept; the log's last lines ($log):"
    tail -n 20 "$log"
  fi
}

# The table.
status=0
failed=()
printf '%-32s %7s %12s %9s %9s  %s\n' target seeds executions "cov-seed" "cov-end" findings
for name in "${targets[@]}"; do
  dir="$run/$name"
  log="$dir/log.txt"
  seeds=$(find "$(cat "$build/.corpus-$name")" -type f | wc -l)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov_seed=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$log" | awk 'NR == 1')
  # A target stopped by a seed has no coverage line: its row is printed all the same.
  cov_end=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //' || true)
  rc=$(cat "$dir/rc" 2>/dev/null || echo "unknown (the run left no status)")
  # Slow inputs are noted by libFuzzer but are no finding.
  found=$(find "$dir/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if [ "$rc" != 0 ] || [ "$found" -gt 0 ]; then
    status=1
    failed+=("$name")
    what=$(grep -m1 -o 'ERROR: [A-Za-z]*: [a-z-]*\|deadly signal\|ERROR: libFuzzer: [a-z-]*\|runtime error' "$log" || echo "exit $rc")
    finding="$found ($what)"
  else
    finding=none
  fi
  printf '%-32s %7s %12s %9s %9s  %s\n' "$name" "$seeds" "${execs:-?}" "${cov_seed:-?}" "${cov_end:-?}" "$finding"
done
for name in "${failed[@]}"; do
  name_finding "$name" "$run/$name" "$(cat "$run/$name/rc" 2>/dev/null || echo unknown)"
done
rm -f "$build"/.corpus-*
exit $status
