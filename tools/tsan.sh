#!/usr/bin/env bash
# On demand: the thread stress test and the editor with audio on another thread, under
# ThreadSanitizer (everything instrumented, JUCE included).
# usage: tools/tsan.sh   (after tools/setup.sh has installed the packages)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Release -DQTX_SANITIZERS=thread \
      -DQTX_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build-tsan" --parallel "$(nproc)" --target qtx_tests
TSAN_OPTIONS="second_deadlock_stack=1" \
    xvfb-run -a -s "-noreset -screen 0 1920x1080x24" "$root/build-tsan/tests/qtx_tests" \
    --gtest_filter='ThreadStress*:EditorTest.*WhileAudioRuns:EditorTest.*WhileEverySectionPlays'
