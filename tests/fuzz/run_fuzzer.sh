#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from a seed corpus; fails on any crash, leak, timeout
# or running out of memory.
# usage: run_fuzzer.sh <fuzz target> <state|preset|impulse> <seconds>
set -euo pipefail

target="$1"; kind="$2"; seconds="$3"
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../data"
corpus="$(mktemp -d)"
artifacts="$(mktemp -d)"
trap 'rm -rf "$corpus" "$artifacts"' EXIT

dictionary=()
case "$kind" in
    state)  cp "$data"/*.bin "$corpus"/; dictionary=(-dict="$here/xml.dict") ;;
    preset) cp "$data"/*.qtxpreset "$corpus"/; dictionary=(-dict="$here/xml.dict") ;;
    impulse)
        sox -n -r 48000 -c 1 -b 16 "$corpus/short.wav" synth 0.01 noise fade 0 0.01 0.01
        sox -n -r 44100 -c 2 -b 24 "$corpus/stereo.aiff" synth 0.005 noise
        sox -n -r 96000 -c 1 -b 16 "$corpus/tiny.flac" synth 0.003 noise ;;
    *) echo "unknown seed kind $kind" >&2; exit 2 ;;
esac

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" "$corpus" || status=$?

# The input that failed, printed last so it survives in a shortened log.
for input in "$artifacts"/*; do
    [ -f "$input" ] && echo "failing input $(basename "$input") as base64: $(base64 -w0 "$input")"
done
exit "$status"
