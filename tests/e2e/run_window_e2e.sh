#!/usr/bin/env bash
# End to end through the window: the standalone app, started with a fresh HOME on a JACK server
# (dummy backend) under Xvfb, driven with real X input (xdotool) as a guitarist uses it, while a
# riff plays. Checks what is heard (the recording), what is seen (screenshots, kept in the
# artefact folder) and what is kept (the settings, preset and impulse files).
# usage: run_window_e2e.sh <app> <render> <qtx_close_window> <qtx_jack_watch> <artefact folder>
# QTX_E2E_MEASURE=1 also prints the app's CPU use and resident memory, the worst audio block while
# the window repaints at 2560 x 1280, and the xruns JACK reported during the run.
set -euo pipefail

app="$1"; render="$2"; close_window="$3"; jack_watch="$4"; shots="$5"
source "$(dirname "$0")/common.sh"
mkdir -p "$shots"
rm -f "$shots"/*.png
preset_name="E2E SAVED"
impulse="$work/cab_impulse.wav"

make_riff
# Held notes for the tuner, long enough that a loop seam falls at most once into a note's turn.
for note in A2 E2; do sox -n -r $rate -c 1 "$work/held_$note.wav" synth 10 sine $note gain -n -6; done
# A cabinet impulse of our own: a decaying noise burst, the same on every run (-R: fixed seed).
sox -R -n -r $rate -c 1 -b 24 "$impulse" synth 0.3 whitenoise fade l 0 0.3 0.3 gain -n -3
# JUCE's file chooser is zenity or kdialog when `which` finds one, else a window of JUCE's own.
# The app gets a PATH that holds `which` alone, so every machine shows it JUCE's own chooser.
mkdir -p "$work/bin"
ln -s "$(command -v which)" "$work/bin/which"
start_display "$close_window" 2800x1500
start_jack
write_settings   # a fresh user who picked JACK as the audio device
if [ -n "${QTX_E2E_MEASURE:-}" ]; then
    "$jack_watch" > "$work/watch_run.txt" &
    run_watch=$!
    pids+=($run_watch)
fi

# JUCE keeps a small hidden window of the same title besides the real one.
largest_window() {
    for id in $(xdotool search --name "^$title\$"); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$((WIDTH * HEIGHT)) $id"
    done | sort -n | tail -1 | cut -d' ' -f2
}

start_app() {
    launch_app PATH="$work/bin"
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
grab() { import -window root -crop "$2x$3+$4+$5" +repage "$shots/$1.png"; } # <name> <w> <h> <x> <y> on the screen
shot() { grab "$1" "$ew" "$eh" "$ex" "$ey"; }
shot_area() { # <name> <x> <y> <width> <height>, a rectangle of the design grid
    read -r x y < <(at "$2" "$3")
    grab "$1" $(($4 * ew / 1600)) $(($5 * ew / 1600)) "$x" "$y"
}
shot_window() { # <name> <window id>
    eval "$(xdotool getwindowgeometry --shell "$2")"
    grab "$1" "$WIDTH" "$HEIGHT" "$X" "$Y"
}
# Stops a JACK watch client and prints what it measured.
stop_watch() { # <pid> <its output file>
    kill -TERM "$1" 2>/dev/null || true
    wait_gone "$1" 5 || echo "the JACK watch did not stop"
    cat "$2"
}
# Pixels that differ between two screenshots by more than a few percent.
differing() { compare -metric AE -fuzz 5% "$shots/$1.png" "$shots/$2.png" null: 2>&1 || true; }

# Tab centres: the rail spans y 64..688, its five 112-high tabs centred in it.
tab_y() { echo $((64 + 32 + 112 * $1 + 56)); }
tabs=(pre amp cab post eq)

# Another window of the app, once it shows: JUCE's popup menus, dialogs and file choosers are
# windows of their own. With no window manager to give them the keyboard, the run does.
shown_window() { # <title>
    wait_for 5 xdotool search --onlyvisible --name "^$1\$" || fail "no window \"$1\" showed"
    local id; id="$(xdotool search --onlyvisible --name "^$1\$" | tail -1)"
    timeout 5 xdotool windowfocus --sync "$id" || true
    echo "$id"
}
window_gone() { ! xdotool search --onlyvisible --name "^$1\$" > /dev/null; }

# The preset menu opens below the preset name, in JUCE's default look: inside a 2-pixel border,
# 22 pixels per item (its 17-pixel font) and half as much again per section heading. FACTORY
# lists the fifteen factory presets, USER the saved ones.
open_preset_menu() { click 840 32; menu="$(shown_window menu)"; }
pick_preset() { # <factory|user> <index in its section>
    local headings=1 before=$2
    [ "$1" = user ] && headings=2 before=$((15 + $2))
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 2 + 33 * headings + 22 * before + 11)) click 1
    wait_for 5 window_gone menu || fail "the preset menu stayed open"
    sleep 0.5
}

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

# 4. The tuner, switched on in the footer, names the held note on its read-out. JUCE 7 has no Linux
# accessibility backend to ask, so screenshots tell: the read-out changes when the tuner comes on,
# the note names of a held A2 and a held E2 differ, and A2 again draws the first A2's name again.
readout=(560 698 480 96)
note_name=(740 704 120 54)   # the middle of the note area, clear of the cents and the frequency
tuner_switch() { click 581 717; }
hold() { # <note> <shot name>
    stop_riff
    start_riff "$work/held_$1.wav"
    sleep 1.5
    shot_area "tuner_$2" "${readout[@]}"
    shot_area "note_$2" "${note_name[@]}"
}
tuner_switch
hold A2 A2
hold E2 E2
hold A2 A2_again
tuner_switch
sleep 0.5
shot_area tuner_off "${readout[@]}"
on_off="$(differing tuner_off tuner_A2)"; notes="$(differing note_A2 note_E2)"; again="$(differing note_A2 note_A2_again)"
echo "tuner read-out: off vs A2 $on_off, note name A2 vs E2 $notes, A2 vs A2 again $again differing pixels"
[ "$on_off" -gt 1000 ] || fail "the tuner read-out did not change when the tuner came on"
[ "$notes" -gt 300 ] || fail "the tuner shows the same name for A2 and E2"
# The grain and its random flicker lie over the read-out too, so a margin of a third.
[ "$again" -lt $((notes / 3)) ] || fail "the tuner does not show A2 alike twice"
stop_riff
start_riff

# 5. ">" steps through the factory presets. The first ones hold free-running modulation, which
# no offline render can start in the same phase; "Chippin' In", five steps on, has none and
# must sound exactly as its render.
for _ in 1 2 3 4 5; do click 1052 32; done
sleep 0.5
shot next_presets
record "$work/next.wav" 6
compare_to_render "$work/next.wav" "five presets on" --preset "Chippin' In"

# 6. "?" opens the manual, Escape closes it.
shot manual_before
click 1500 32
sleep 0.5
shot manual_open
timeout 5 xdotool windowfocus --sync "$window" key Escape || xdotool key Escape
sleep 0.5
shot manual_closed
open_diff="$(differing manual_before manual_open)"; closed_diff="$(differing manual_before manual_closed)"
echo "manual: open $open_diff, closed $closed_diff differing pixels"
[ "$open_diff" -gt 100000 ] || fail "the manual did not open"
[ "$closed_diff" -lt $((open_diff / 10)) ] || fail "Escape did not close the manual"

# 7. Resized, the editor keeps its aspect and draws the same picture at the new size. The window
# opens centred; moved to the corner first, the largest size fits on the screen.
timeout 5 xdotool windowmove --sync "$window" 0 0 || true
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
# With QTX_E2E_MEASURE, JACK clients of our own time the app's blocks while the window repaints
# at this size: every page drawn anew, then half a minute each of the riff and of idle.
if [ -n "${QTX_E2E_MEASURE:-}" ]; then
    "$jack_watch" "$title" > "$work/watch_2560.txt" &
    size_watch=$!
    pids+=($size_watch)
    for i in 0 1 2 3 4; do click 48 "$(tab_y $i)"; sleep 1; done
    click 48 "$(tab_y 1)"
    measure_cpu "2560 x 1280"
    # Shared memory is mostly the JACK server's engine segment, which every JACK client maps.
    echo "resident memory after all five pages at 2560 x 1280: $(awk '/VmRSS|RssAnon|RssFile|RssShmem/ { printf "%s %s %s; ", $1, $2, $3 }' /proc/$app_pid/status)"
    echo "JACK while the window repaints at 2560 x 1280: $(stop_watch $size_watch "$work/watch_2560.txt")"
fi
xdotool windowsize "$window" $((1600 + 2 * border)) $((800 + chrome))
sleep 1
locate_editor

# 8. LOAD IR on the CAB page opens the file chooser; the impulse's path typed into its file name
# field loads it. The page then shows the impulse instead of the simulated cabinet.
click 48 "$(tab_y 2)"
shot cab_before_load
click 655 594
chooser="$(shown_window "Load a cabinet IR")"
shot_window file_chooser "$chooser"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 62)) click 1   # into the file name field
xdotool key ctrl+a
xdotool type --delay 20 "$impulse"
xdotool key Return   # takes the path: its folder and the file in it
sleep 0.3
xdotool key Return   # opens that file
wait_for 5 window_gone "Load a cabinet IR" || fail "the file chooser stayed open"
sleep 0.5
shot cab_loaded
[ "$(differing cab_before_load cab_loaded)" -gt 10000 ] || fail "the CAB page does not show the loaded impulse"

# 9. The preset menu before saving, for the one after the restart. SAVE asks a name and writes the
# preset file, which names the impulse.
open_preset_menu
shot_window menu_before_save "$menu"
xdotool key Escape
wait_for 5 window_gone menu || fail "Escape did not close the preset menu"
click 1122 32
sleep 0.8
shot save_dialog
dialog="$(shown_window "Save preset")"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 46 / 100)) click 1   # into the name field
xdotool key ctrl+a
xdotool type --delay 30 "$preset_name"
xdotool key Return
sleep 1
preset_file="$(find "$HOME" -name "$preset_name.qtxpreset" | head -1)"
[ -n "$preset_file" ] || fail "no preset file after saving: $(find "$HOME" -name '*.qtxpreset')"
grep -q "irPath=\"$impulse\"" "$preset_file" || fail "the saved preset does not name the impulse: $(cat "$preset_file")"
# The impulse is heard: the output is the render of that preset with the impulse, and not the
# render of the same preset with no impulse (its simulated cabinet).
record "$work/loaded.wav" 6
compare_to_render "$work/loaded.wav" "impulse loaded" --preset "$preset_file"
sed 's/ irPath="[^"]*"/ irPath=""/' "$preset_file" > "$work/without_ir.qtxpreset"
grep -q "$impulse" "$work/without_ir.qtxpreset" && fail "the impulse is still named in $work/without_ir.qtxpreset"
python3 "$compare" split "$work/loaded.wav" "$work/input.wav" "$work/output.wav"
"$render" "$work/input.wav" "$work/without_ir.wav" --preset "$work/without_ir.qtxpreset" --block $period > /dev/null
if python3 "$compare" compare "$work/output.wav" 1 "$work/without_ir.wav" 1 "without the impulse" > /dev/null 2>&1; then
    fail "the output sounds as without the impulse"
fi
stop_riff
close_app "$close_window" $app_pid

# 10. Started again, the app comes back with the saved preset, its parameters and the impulse.
saved="$(python3 "$state_block" decode "$settings")"
grep -q "preset=\"$preset_name\"" <<< "$saved" || fail "the saved state lost the preset name: $saved"
grep -q "irPath=\"$impulse\"" <<< "$saved" || fail "the saved state lost the impulse: $saved"
cp "$settings" "$work/first.settings"
start_app
start_riff
shot restarted
record "$work/restarted.wav" 6
compare_to_render "$work/restarted.wav" "restarted" --preset "$preset_file"

# 11. The preset menu now lists the saved preset. Picked by a click, a factory preset plays as its
# render ("DJ-1NT", eighth of the factory list, holds no free-running modulation), and so does
# the saved one, which brings its impulse back.
open_preset_menu
shot_window menu_restarted "$menu"
listed="$(differing menu_before_save menu_restarted)"
echo "preset menu before saving and after the restart: $listed differing pixels"
[ "$listed" -gt 200 ] || fail "the preset menu looks as before saving"
pick_preset factory 7
shot picked_factory
record "$work/picked_factory.wav" 6
compare_to_render "$work/picked_factory.wav" "picked from the menu" --preset "DJ-1NT"
open_preset_menu
pick_preset user 0
shot picked_saved
record "$work/picked_saved.wav" 6
compare_to_render "$work/picked_saved.wav" "saved preset picked from the menu" --preset "$preset_file"
stop_riff
close_app "$close_window" $app_pid
python3 "$state_block" decode "$settings" > "$work/second.xml"
[ "$saved" = "$(cat "$work/second.xml")" ] || fail "the restarted app changed its state"
if [ -n "${QTX_E2E_MEASURE:-}" ]; then
    echo "JACK during the whole run: $(stop_watch $run_watch "$work/watch_run.txt")"
fi

echo "WINDOW E2E PASS"
