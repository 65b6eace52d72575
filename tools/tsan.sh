#!/usr/bin/env bash
# On demand: the thread stress test under ThreadSanitizer (the program's own code instrumented).
# usage: tools/tsan.sh   (after tools/setup.sh has installed the packages)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Release -DQTX_SANITIZERS=thread \
      -DQTX_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build-tsan" --parallel "$(nproc)" --target qtx_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    xvfb-run -a "$root/build-tsan/tests/qtx_tests" --gtest_filter='ThreadStress*'
