#!/usr/bin/env bash
# End to end: the standalone application, started as a user starts it, plays a guitar riff
# through a JACK server (dummy backend standing in for the audio interface); its recording must
# match an offline render of the same state, a bypassed state must give back the input, and a
# cleanly closed app must restore on the next start the state it saved.
# usage: run_e2e.sh <app> <render> <qtx_close_window>
set -euo pipefail

app="$1"; render="$2"; close_window="$3"
source "$(dirname "$0")/common.sh"
record_seconds=6

make_riff
start_display "$close_window" 1600x1000
start_jack

# Starts the app, records the riff played through it, then closes the window.
run_app() { # <recording.wav>
    launch_app
    start_riff
    record "$1" $record_seconds
    stop_riff
    close_app "$close_window" $app_pid
}

# 1. A state with changed parameters plays as the offline render of that state does.
python3 "$state_block" make "$work/changed.bin" "E2E ROUTE" inGain=-6 channel=1 gain=4.5
write_settings "$work/changed.bin"
run_app "$work/run1.wav"
compare_to_render "$work/run1.wav" "changed state" --state "$work/changed.bin"

# 2. The app saved that state when it was closed, and restores it on the next start.
saved="$(python3 "$state_block" decode "$settings")"
grep -q 'id="inGain" value="-6' <<< "$saved" || fail "the saved state lost the input gain: $saved"
grep -q 'preset="E2E ROUTE"' <<< "$saved" || fail "the saved state lost the preset name"
run_app "$work/run2.wav"
compare_to_render "$work/run2.wav" "restored state" --state "$work/changed.bin"

# 3. With "bypass" on, the input comes back untouched.
python3 "$state_block" make "$work/bypass.bin" "E2E BYPASS" bypass=1
write_settings "$work/bypass.bin"
run_app "$work/run3.wav"
python3 "$compare" split "$work/run3.wav" "$work/input.wav" "$work/output.wav"
for ch in 1 2; do
    python3 "$compare" compare "$work/output.wav" $ch "$work/input.wav" 1 "bypass channel $ch" || fail "bypass changed the input"
done

echo "E2E PASS"
