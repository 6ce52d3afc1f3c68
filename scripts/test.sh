#!/usr/bin/env bash
# Installs what is missing, builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer, builds the fuzz targets with clang, and runs
# all tests. The exit code is ctest's (or 1 when the fuzz targets do not
# build). Each test program runs in a few shards rather than one process per
# case (the field walks one shard per case); a failing shard's output names
# the cases that failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh

build=${QV_TEST_BUILD_DIR:-build-test}
jobs=$(nproc)
# Line tables (-g1) are all a sanitizer's report needs to name each frame's
# function, file and line; full debug information made the sanitized
# programs several times larger, slower to link, and the whole build tree
# too big for a modest disk.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON \
  -DQV_TEST_SHARDS=4 -DQV_UNITY_BUILD=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
# A build that stops is tried once more with half the jobs: on a machine busy
# with other work a compiler or linker may be killed for want of memory,
# which says nothing of the code (a real error stops the second try too).
fewer=$(( (jobs + 1) / 2 ))
if ! cmake --build "$build" -j "$jobs"; then
  echo "test: the build stopped; trying once more with $fewer jobs" >&2
  cmake --build "$build" -j "$fewer"
fi

# The fuzz targets are built (not run) with clang, as scripts/fuzz.sh builds
# them, so that the code keeps building with that compiler too.
fuzz_log="$build/fuzz-build.log"
build_fuzz() {
  QV_FUZZ_UNITY=ON QV_FUZZ_BUILD_DIR="${QV_FUZZ_CHECK_DIR:-build-fuzz-check}" QV_FUZZ_JOBS="$1" \
    bash scripts/fuzz.sh --build-only >>"$fuzz_log" 2>&1
}
: >"$fuzz_log"
if ! build_fuzz "$jobs" && { echo "test: the fuzz build stopped; trying once more with $fewer jobs" >&2; ! build_fuzz "$fewer"; }; then
  # The failures first: a long log's tail may not reach them.
  grep -n -m 40 -E 'FAILED:|error:|No space left|Killed' "$fuzz_log" || true
  tail -n 30 "$fuzz_log"
  echo "test: the fuzz targets do not build with clang (whole log: $fuzz_log)" >&2
  exit 1
fi
tail -n 1 "$fuzz_log"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest -j "$jobs" --output-on-failure --timeout 600
