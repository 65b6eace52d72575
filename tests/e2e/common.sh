# Shared by the end-to-end runs: a private HOME, a virtual display, a JACK server with the dummy
# backend, a guitar riff, and cleanup of everything started. Source it after setting `app`.
# Callers add every process they start to `pids`.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
state_block="$here/state_block.py"
compare="$here/compare_audio.py"
title="QUENTARIX-7730H"
rate=48000
period=256

work="$(mktemp -d)"
export HOME="$work/home"
# JACK's registry holds eight servers and frees a dead server's entry only when a server of the
# same name starts again. Runs take the first free name of four, held by a lock for the whole
# run, so a server that died without cleaning up never keeps an entry taken for good.
for slot in 0 1 2 3 none; do
    [ "$slot" = none ] && { echo "E2E FAIL: four end-to-end runs already hold the JACK names" >&2; exit 1; }
    exec {jack_lock}> "${TMPDIR:-/tmp}/qtx-e2e-jack-$slot.lock"
    flock -n "$jack_lock" && break
    exec {jack_lock}>&-
done
export JACK_DEFAULT_SERVER="qtx-e2e-$slot"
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

# Polls a command until it succeeds, for at most about the given seconds.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    while [ $SECONDS -lt $deadline ]; do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The app connects its outputs once its JACK client is active. A JACK client that opens while
# another one does can hang now and then, so every JACK tool here runs under a timeout.
app_is_running() { timeout 5 jack_lsp -c "$title:out_2" | grep -q system:playback; }

# JACK drops a client that quit a moment later; a client of the same name opening before that
# would be renamed, and nothing would connect to it. A jack_lsp that hangs proves nothing.
app_client_gone() {
    local ports
    ports="$(timeout 5 jack_lsp)" || return 1
    ! grep -q "^$title:" <<< "$ports"
}

# Starts the app (the arguments, VAR=value, set its environment alone) once JACK holds no
# client of an earlier start, and waits until it plays through JACK.
launch_app() { # [VAR=value...]
    wait_for 10 app_client_gone || fail "JACK still holds the last run's client: $(timeout 5 jack_lsp)"
    env "$@" "$app" > "$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    wait_for 20 app_is_running || fail "the app did not open the JACK device. Ports: $(timeout 5 jack_lsp -c)
app: $(tail -20 "$work/app.log")
jackd: $(tail -20 "$work/jackd.log")"
}

# Waits, for at most about the given seconds, until a process is gone; false if it is not.
wait_gone() { # <pid> <seconds>
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    ! kill -0 "$1" 2>/dev/null
}

# A guitar riff: a second of silence, then plucked notes.
make_riff() {
    sox -n -r $rate -c 1 "$work/lead.wav" trim 0 1
    sox -n -r $rate -c 1 "$work/notes.wav" synth 0.5 pluck E2 synth 0.5 pluck A2 : synth 0.5 pluck D3 : \
        synth 0.5 pluck G3 : synth 0.8 pluck B3
    sox "$work/lead.wav" "$work/notes.wav" "$work/lead.wav" "$work/riff.wav" gain -n -6
}

# A virtual display of our own. It must not reset when its last client leaves: with no window
# manager, the close tool is what interns the WM_PROTOCOLS atoms that JUCE looks up at start-up.
start_display() { # <close tool> <screen size, e.g. 1600x1000>
    Xvfb -displayfd 3 -noreset -screen 0 "$2x24" 3> "$work/display" > /dev/null 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    "$1" "$title" > /dev/null 2>&1 || true
}

# Synchronous: every cycle waits until all clients are done. Otherwise, on a loaded machine, the
# server goes on without a late client and the recording no longer holds exactly the input that
# the app processed. The price: a loaded machine plays slower than real time, hence the
# generous timeouts.
start_jack() {
    jackd --no-realtime --sync -d dummy -r $rate -p $period > "$work/jackd.log" 2>&1 &
    pids+=($!)
    wait_for 10 timeout 5 jack_lsp system:playback_1 || fail "the JACK server did not start"
}

# The settings file as the app keeps it: JACK as the audio device and, when given, a saved state.
write_settings() { # [state block file]
    local state=""
    [ $# -gt 0 ] && state="  <VALUE name=\"filterState\" val=\"$(python3 "$state_block" encode "$1")\"/>"
    cat > "$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="$rate" audioDeviceBufferSize="$period"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
$state
</PROPERTIES>
XML
}

# Loops the riff, or another sound, into both inputs of the app from now until stop_riff.
start_riff() { # [sound.wav]
    timeout 600 sndfile-jackplay --loop=0 --autoconnect="$title:in_1" "${1:-$work/riff.wav}" > /dev/null 2>&1 &
    player_pid=$!
    pids+=($player_pid)
    wait_for 5 timeout 5 jack_connect jackplay:out_1 "$title:in_2" || fail "cannot connect the player to the second input"
}

# Waits until the player is gone, so a player started next gets the same client name.
stop_riff() {
    kill "$player_pid" 2>/dev/null || true
    wait_gone "$player_pid" 5 || true
}

# Records what was played together with both outputs (one recorder, so a cycle lost on a loaded
# machine is lost from all three alike).
record() { # <recording.wav> <seconds>
    timeout 150 jack_rec -f "$1" -d "$2" -b 32 -B 1048576 jackplay:out_1 "$title:out_1" "$title:out_2" \
        > "$work/rec.log" 2>&1 || fail "recording failed: $(cat "$work/rec.log")"
    [ "$(soxi -s "$1")" -ge $(($2 * rate - period)) ] || fail "the recording is too short"
}

# Asks the window to close as a window manager would, and waits for the app to quit.
close_app() { # <close tool> <app pid>
    wait_for 10 "$1" "$title" || fail "the app window did not take the close request"
    wait_gone "$2" 10 || fail "the app did not quit when asked"
}

# The output of a recording must match an offline render of the same input with the given
# state or preset (render's --state or --preset).
compare_to_render() { # <recording.wav> <label> <render options...>
    local recording="$1" label="$2"; shift 2
    python3 "$compare" split "$recording" "$work/input.wav" "$work/output.wav"
    "$render" "$work/input.wav" "$work/expected.wav" "$@" --block $period > /dev/null
    for ch in 1 2; do
        python3 "$compare" compare "$work/output.wav" $ch "$work/expected.wav" $ch "$label channel $ch" \
            || fail "$label: no match with the offline render"
    done
}
