#!/usr/bin/env bash
# End to end: the standalone application, started as a user starts it, plays a guitar riff
# through a JACK server (dummy backend standing in for the audio interface); its recording must
# match an offline render of the same state, a bypassed state must give back the input, and a
# cleanly closed app must restore on the next start the state it saved.
# usage: run_e2e.sh <app> <render> <qtx_close_window>
set -euo pipefail

app="$1"; render="$2"; close_window="$3"
here="$(cd "$(dirname "$0")" && pwd)"
state_block="$here/state_block.py"
compare="$here/compare_audio.py"
title="QUENTARIX-7730H"
rate=48000
period=256
record_seconds=6

work="$(mktemp -d)"
export HOME="$work/home"
export JACK_DEFAULT_SERVER="qtx-e2e-$$"
settings="$HOME/.config/$title.settings"
mkdir -p "$HOME/.config"
pids=()

# Polite first: a JACK server killed hard leaves its slot in the shared registry taken.
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for _ in $(seq 30); do
        alive=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ $alive = 0 ] && break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    if [ -n "${QTX_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() { echo "E2E FAIL: $*" >&2; exit 1; }

# Polls a command until it succeeds, for at most the given seconds.
wait_for() {
    local seconds="$1"; shift
    for _ in $(seq $((seconds * 10))); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The app connects its outputs once its JACK client is active.
app_is_running() { jack_lsp -c "$title:out_2" | grep -q system:playback; }


# A guitar riff: a second of silence, then plucked notes.
sox -n -r $rate -c 1 "$work/lead.wav" trim 0 1
sox -n -r $rate -c 1 "$work/notes.wav" synth 0.5 pluck E2 synth 0.5 pluck A2 : synth 0.5 pluck D3 : \
    synth 0.5 pluck G3 : synth 0.8 pluck B3
sox "$work/lead.wav" "$work/notes.wav" "$work/lead.wav" "$work/riff.wav" gain -n -6

# A virtual display of our own. It must not reset when its last client leaves: with no window
# manager, the close tool is what interns the WM_PROTOCOLS atoms that JUCE looks up at start-up.
Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 3> "$work/display" > /dev/null 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
"$close_window" "$title" > /dev/null 2>&1 || true

# Synchronous: every cycle waits until all clients are done. Otherwise, on a loaded machine, the
# server goes on without a late client and the recording no longer holds exactly the input that
# the app processed. The price: a loaded machine plays slower than real time, hence the
# generous timeouts.
jackd --no-realtime --sync -d dummy -r $rate -p $period > "$work/jackd.log" 2>&1 &
pids+=($!)
wait_for 10 jack_lsp system:playback_1 || fail "the JACK server did not start"

write_settings() { # <state block file>
    cat > "$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="$rate" audioDeviceBufferSize="$period"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="filterState" val="$(python3 "$state_block" encode "$1")"/>
</PROPERTIES>
XML
}

# Starts the app, loops the riff into both inputs, records what was played together with both
# outputs (one recorder, so a cycle lost on a loaded machine is lost from all three alike), then
# closes the window.
run_app() { # <recording.wav>
    "$app" > "$work/app.log" 2>&1 &
    local app_pid=$!
    pids+=($app_pid)
    wait_for 20 app_is_running || fail "the app did not open the JACK device"

    timeout 150 sndfile-jackplay --loop=0 --autoconnect="$title:in_1" "$work/riff.wav" > /dev/null 2>&1 &
    local player_pid=$!
    pids+=($player_pid)
    wait_for 5 jack_connect jackplay:out_1 "$title:in_2" || fail "cannot connect the player to the second input"
    timeout 150 jack_rec -f "$1" -d $record_seconds -b 32 -B 1048576 jackplay:out_1 "$title:out_1" "$title:out_2" \
        > "$work/rec.log" 2>&1 || fail "recording failed: $(cat "$work/rec.log")"
    kill "$player_pid" 2>/dev/null || true
    [ "$(soxi -s "$1")" -ge $((record_seconds * rate - period)) ] || fail "the recording is too short"

    wait_for 10 "$close_window" "$title" || fail "the app window did not take the close request"
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "the app did not quit when asked"
    python3 "$compare" split "$1" "$work/input.wav" "$work/output.wav"
}

compare_to_render() { # <state.bin> <label>
    "$render" "$work/input.wav" "$work/expected.wav" --state "$1" --block $period > /dev/null
    for ch in 1 2; do
        python3 "$compare" compare "$work/output.wav" $ch "$work/expected.wav" $ch "$2 channel $ch" \
            || fail "$2: no match with the offline render"
    done
}

# 1. A state with changed parameters plays as the offline render of that state does.
python3 "$state_block" make "$work/changed.bin" "E2E ROUTE" inGain=-6 channel=1 gain=4.5
write_settings "$work/changed.bin"
run_app "$work/run1.wav"
compare_to_render "$work/changed.bin" "changed state"

# 2. The app saved that state when it was closed, and restores it on the next start.
saved="$(python3 "$state_block" decode "$settings")"
grep -q 'id="inGain" value="-6' <<< "$saved" || fail "the saved state lost the input gain: $saved"
grep -q 'preset="E2E ROUTE"' <<< "$saved" || fail "the saved state lost the preset name"
run_app "$work/run2.wav"
compare_to_render "$work/changed.bin" "restored state"

# 3. With "bypass" on, the input comes back untouched.
python3 "$state_block" make "$work/bypass.bin" "E2E BYPASS" bypass=1
write_settings "$work/bypass.bin"
run_app "$work/run3.wav"
for ch in 1 2; do
    python3 "$compare" compare "$work/output.wav" $ch "$work/input.wav" 1 "bypass channel $ch" || fail "bypass changed the input"
done

echo "E2E PASS"
