#!/usr/bin/env bash
# Builds matchdesk, 版式台 and every test with AddressSanitizer and UndefinedBehaviorSanitizer into a build
# folder of their own (build-sanitize, or MATCHDESK_SANITIZE_BUILD_DIR) and runs the whole suite there. A
# read of freed memory, an overflow, a leak or undefined behaviour fails the test that caused it.
# Not part of CI: the build is a heavy one. Usage: scripts/sanitize.sh [JOBS]   (default: 2)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MATCHDESK_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
jobs="${1:-2}"

# The options hold for the build too: it runs every test program to list its tests. Leaks are reported at
# the exit of each test program; libraries below the program (fontconfig, the
# platform plugins) keep a few allocations for the life of the process by design, listed in the
# suppressions file.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitize.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMATCHDESK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$jobs"

ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1200
