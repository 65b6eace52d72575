#!/usr/bin/env bash
# End to end through the window: the standalone app, started with a fresh HOME on a JACK server
# (dummy backend) under Xvfb, driven with real X input (xdotool) as a guitarist uses it, while a
# riff plays. Checks what is heard (the recording), what is seen (screenshots, kept in the
# artefact folder) and what is kept (the settings and preset files).
# usage: run_window_e2e.sh <app> <render> <qtx_close_window> <artefact folder>
# QTX_E2E_MEASURE=1 also prints the app's CPU use and resident memory.
set -euo pipefail

app="$1"; render="$2"; close_window="$3"; shots="$4"
source "$(dirname "$0")/common.sh"
mkdir -p "$shots"
rm -f "$shots"/*.png
preset_name="E2E SAVED"

make_riff
start_display "$close_window" 2800x1500
start_jack
write_settings   # a fresh user who picked JACK as the audio device

# JUCE keeps a small hidden window of the same title besides the real one.
largest_window() {
    for id in $(xdotool search --name "^$title\$"); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$((WIDTH * HEIGHT)) $id"
    done | sort -n | tail -1 | cut -d' ' -f2
}

start_app() {
    "$app" > "$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    wait_for 20 app_is_running || fail "the app did not open the JACK device"
    for _ in $(seq 100); do
        window="$(largest_window)"; locate_editor
        [ "$ew" -ge 1000 ] && break
        sleep 0.1
    done
    locate_editor
}

# Inside the window's resizing border, the editor fills the bottom width x width/2, below the
# title bar.
border=4
locate_editor() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ex=$((X + border)); ew=$((WIDTH - 2 * border)); eh=$((ew / 2)); ey=$((Y + HEIGHT - border - eh))
    chrome=$((HEIGHT - eh))
}

# A point of the editor's 1600 x 800 design grid, on the screen.
at() { echo $((ex + $1 * ew / 1600)) $((ey + $2 * ew / 1600)); }
click() { xdotool mousemove $(at "$1" "$2") click "${3:-1}"; sleep 0.4; }
shot() { import -window root -crop "${ew}x${eh}+${ex}+${ey}" +repage "$shots/$1.png"; }
# Pixels that differ between two screenshots by more than a few percent.
differing() { compare -metric AE -fuzz 5% "$shots/$1.png" "$shots/$2.png" null: 2>&1 || true; }

# Tab centres: the rail spans y 64..688, its five 112-high tabs centred in it.
tab_y() { echo $((64 + 32 + 112 * $1 + 56)); }
tabs=(pre amp cab post eq)

# With QTX_E2E_MEASURE set: the app's CPU time over 30 s as a share of one core, idle and while
# the riff plays (JACK's dummy driver keeps the audio thread running in both).
measure_cpu() { # <label>
    [ -n "${QTX_E2E_MEASURE:-}" ] || return 0
    ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
    for state in playing idle; do
        [ $state = idle ] && stop_riff
        local t0; t0=$(ticks); sleep 30
        echo "CPU at $1, $state: $(( ($(ticks) - t0) * 100 / ($(getconf CLK_TCK) * 30) )) % of one core"
    done
    start_riff
}

rms() { # <recording.wav>: the output's RMS level over one pass of the riff's notes
    python3 "$compare" split "$1" "$work/input.wav" "$work/output.wav"
    sox "$work/output.wav" -n trim 0 3 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}

# 1. Each of the five pages, as a fresh user first sees them.
start_app
[ "$ew" = 1600 ] || fail "the window did not open at its default width: $ew"
start_riff
for i in 0 1 2 3 4; do
    click 48 "$(tab_y $i)"
    sleep 0.6
    shot "page_${tabs[$i]}"
done
for i in 1 2 3 4; do
    [ "$(differing page_pre "page_${tabs[$i]}")" -gt 100000 ] || fail "the ${tabs[$i]} page looks like the pre page"
done
click 48 "$(tab_y 1)"
measure_cpu "1600 x 800"
record "$work/init.wav" 6
compare_to_render "$work/init.wav" "fresh start" --preset Init

# 2. Right-clicking the AMP tab takes the amp out: its veil shows and the sound is the bypassed one.
click 48 "$(tab_y 1)" 3
sleep 0.5
shot amp_bypassed
[ "$(differing page_amp amp_bypassed)" -gt 100000 ] || fail "no veil over the bypassed amp"
record "$work/bypassed.wav" 6
python3 "$state_block" make "$work/amp_off.bin" "Init" ampOn=0
compare_to_render "$work/bypassed.wav" "amp bypassed" --state "$work/amp_off.bin"
click 48 "$(tab_y 1)" 3

# 3. On the clean channel (the others level their output), the GAIN dial dragged down then up
# again: the amp gets louder on the way up.
drag_gain() { # <pixels upward, negative for down>
    read -r gx gy < <(at 582 436)
    xdotool mousemove $gx $gy mousedown 1
    for step in 1 2 3 4 5 6; do xdotool mousemove $gx $((gy - $1 * step / 6)); sleep 0.05; done
    xdotool mouseup 1
    sleep 0.5
}
click 489 423
drag_gain -180
record "$work/quiet.wav" 6
drag_gain 180
record "$work/louder.wav" 6
before="$(rms "$work/quiet.wav")"; after="$(rms "$work/louder.wav")"
echo "output RMS with the gain dragged down, then up: $before $after"
python3 -c "import sys; sys.exit(0 if $after > 1.5 * $before else 1)" || fail "dragging the gain up did not raise the level"

# 4. ">" steps through the factory presets. The first ones hold free-running modulation, which
# no offline render can start in the same phase; "Chippin' In", five steps on, has none and
# must sound exactly as its render.
for _ in 1 2 3 4 5; do click 1052 32; done
sleep 0.5
shot next_presets
record "$work/next.wav" 6
compare_to_render "$work/next.wav" "five presets on" --preset "Chippin' In"

# 5. "?" opens the manual, Escape closes it.
shot manual_before
click 1500 32
sleep 0.5
shot manual_open
xdotool windowfocus --sync "$window" key Escape || xdotool key Escape
sleep 0.5
shot manual_closed
open_diff="$(differing manual_before manual_open)"; closed_diff="$(differing manual_before manual_closed)"
echo "manual: open $open_diff, closed $closed_diff differing pixels"
[ "$open_diff" -gt 100000 ] || fail "the manual did not open"
[ "$closed_diff" -lt $((open_diff / 10)) ] || fail "Escape did not close the manual"

# 6. Resized, the editor keeps its aspect and draws the same picture at the new size. The window
# opens centred; moved to the corner first, the largest size fits on the screen.
xdotool windowmove --sync "$window" 0 0 || true
for size in 1200x600 2560x1280; do
    w=${size%x*}; h=${size#*x}
    xdotool windowsize "$window" $((w + 2 * border)) $((h + chrome))
    sleep 1.5
    locate_editor
    [ "$ew" = "$w" ] && [ "$((HEIGHT - chrome))" = "$h" ] || fail "resized to ${ew}x$((HEIGHT - chrome)), not $size"
    shot "resized_$size"
    convert "$shots/resized_$size.png" -resize 1600x800! "$work/scaled.png"
    error="$(compare -metric RMSE "$work/scaled.png" "$shots/manual_closed.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)"
    echo "at $size: RMS difference with the 1600 x 800 picture $error"
    python3 -c "import sys; sys.exit(0 if $error < 0.08 else 1)" || fail "the window at $size does not show the same picture"
done
if [ -n "${QTX_E2E_MEASURE:-}" ]; then
    for i in 0 1 2 3 4; do click 48 "$(tab_y $i)"; sleep 1; done
    click 48 "$(tab_y 1)"
    measure_cpu "2560 x 1280"
    echo "resident memory after all five pages at 2560 x 1280: $(awk '/VmRSS/ { print $2, $3 }' /proc/$app_pid/status)"
fi
xdotool windowsize "$window" $((1600 + 2 * border)) $((800 + chrome))
sleep 1
locate_editor

# 7. SAVE asks a name and writes the preset file.
click 1122 32
sleep 0.8
shot save_dialog
# The dialog is a window of its own; with no window manager to give it the keyboard, do it here.
wait_for 5 xdotool search --name "^Save preset\$" || fail "no save dialog"
dialog="$(xdotool search --name "^Save preset\$" | tail -1)"
xdotool windowfocus --sync "$dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 46 / 100)) click 1   # into the name field
xdotool key ctrl+a
xdotool type --delay 30 "$preset_name"
xdotool key Return
sleep 1
preset_file="$(find "$HOME" -name "$preset_name.qtxpreset" | head -1)"
[ -n "$preset_file" ] || fail "no preset file after saving: $(find "$HOME" -name '*.qtxpreset')"
stop_riff
close_app "$close_window" $app_pid

# 8. Started again, the app comes back with the saved preset and its parameters.
saved="$(python3 "$state_block" decode "$settings")"
grep -q "preset=\"$preset_name\"" <<< "$saved" || fail "the saved state lost the preset name: $saved"
cp "$settings" "$work/first.settings"
start_app
start_riff
shot restarted
record "$work/restarted.wav" 6
compare_to_render "$work/restarted.wav" "restarted" --preset "$preset_file"
stop_riff
close_app "$close_window" $app_pid
python3 "$state_block" decode "$settings" > "$work/second.xml"
[ "$saved" = "$(cat "$work/second.xml")" ] || fail "the restarted app changed its state"

echo "WINDOW E2E PASS"
