#!/usr/bin/env bash
# End to end, as an operator: the real panel under Xvfb, driven with xdotool,
# against the real simulator on 127.0.0.1. Usage: run-e2e.sh BUILD_DIR
# E2E_SHOTS=dir keeps the screenshots.
set -euo pipefail
e2e_name=e2e
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh" "$@"

start_xvfb 1280x800 || fail "Xvfb did not start"
export DISPLAY="$xvfb_display"
wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer"

"$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --demo --verbose 2>"$work/sim.log" &
sim=$!
pids+=("$sim")
wait_for 5 grep -q listening "$work/sim.log" || fail "simulator did not start"

QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
panel=$!
pids+=("$panel")
wid="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[[ $WIDTH -eq 1097 ]] || fail "window is $WIDTH wide"
menubar=$((HEIGHT - 660))
((menubar > 0 && menubar < 60)) || fail "window is $HEIGHT high"
step "window shown, client area 1097 x 660 under a ${menubar}px menu bar"

click() { xdotool mousemove --window "$wid" "$1" $(($2 + menubar)) click 1; }
shot() { sleep 0.3; import -window "${2:-$wid}" "$shots/$1.png"; }
no_box() { [[ -z $(xdotool search --onlyvisible --name '^VESKAR24$' 2>/dev/null) ]]; }
crosspoint() { # column row -> centre of its box, in client pixels, from the build's table
  awk -v c="$1" -v r="$2" '$1 == c && $2 == r { print $3, $4 }' "$build/e2e/crosspoints.txt"
}
save_as() { # name: Ctrl+S, the name typed into the save dialog, then $work/name.vsk
  xdotool key --clearmodifiers ctrl+s
  dialog "Save"
  sleep 0.5
  xdotool type --delay 10 "$work/$1"
  xdotool key Return
  wait_for 5 test -s "$work/$1.vsk"
}
click_crosspoint() { # column row
  local x y
  read -r x y <<<"$(crosspoint "$1" "$2")"
  click "$x" "$y"
}
click_control() { # object name (cmdConnect, Gain0..Gain47): its centre, from the build's table
  local x y
  read -r x y <<<"$(awk -v n="$1" '$1 == n { print $2, $3 }' "$build/e2e/controls.txt")"
  click "$x" "$y"
}
[[ $(wc -l <"$build/e2e/crosspoints.txt") -eq 576 ]] || fail "no crosspoint table in $build/e2e"
[[ $(wc -l <"$build/e2e/controls.txt") -eq 49 ]] || fail "no control table in $build/e2e"

shot start
step "type the address and connect"
focus_window "$wid"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "127.0.0.1"
click_control cmdConnect
wait_for 10 sim_saw status || fail "no status request"
sleep 0.7
shot connected

step "untick D12 to A3 on the grid"
click_crosspoint 11 18
wait_for 3 sim_saw "D 12>A 3Off" || fail "crosspoint click not sent"

step "choose a gain with the keyboard"
click_control Gain1 # input D2's gain list
sleep 0.3
xdotool key Escape
xdotool key Up
wait_for 3 sim_saw "I D 2=+1" || fail "gain choice not sent"

step "save a preset through the save dialog"
save_as show || fail "no preset written"
lines=$(grep -c $'\r$' "$work/show.vsk")
[[ $lines -eq 673 ]] || fail "preset has $lines lines"

step "load it back through the open dialog"
click_crosspoint 0 0
wait_for 3 sim_saw "D 1>D 1Off" || fail "crosspoint click not sent"
xdotool key --clearmodifiers ctrl+o
dialog "Open"
sleep 0.5
xdotool type --delay 10 "$work/show.vsk"
xdotool key Return
wait_for 5 sim_saw "All Zero" || fail "load did not start"
shot loading
wait_for 5 bash -c "grep -n -- '<- All Off' '$work/sim.log' | tail -1 | cut -d: -f1 | xargs -I{} awk 'NR>{} && /<- D 1>D 1On/' '$work/sim.log' | grep -q ."  \
  || fail "preset crosspoints not sent"
sleep 2.5

step "a device that stops answering"
kill -STOP "$sim"
click_crosspoint 1 0
box="$(window_named 5 '^VESKAR24$')" || fail "no loss message"
shot loss "$box"
xdotool windowfocus --sync "$box" key Return
kill -CONT "$sim"
sleep 0.3

step "a change the device has not confirmed is drawn pending, then confirmed"
colour_at() { # screenshot column row -> the colour of the box's left frame
  local x y
  read -r x y <<<"$(crosspoint "$2" "$3")"
  convert "$shots/$1.png" -format "%[pixel:p{$((x - 7)),$((y + menubar))}]" info:
}
kill "$sim"
wait "$sim" 2>/dev/null || true
"$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --demo --verbose --ack-delay 700 2>"$work/sim.log" &
sim=$!
pids+=("$sim")
wait_for 5 grep -q listening "$work/sim.log" || fail "slow simulator did not start"
click_control cmdConnect
wait_for 10 sim_saw status || fail "no status request from the slow simulator"
sleep 0.7
click_crosspoint 2 0
shot pending
wait_for 3 sim_saw "D 3>D 1" || fail "crosspoint click not sent"
sleep 1.2
shot confirmed
[[ "$(colour_at pending 2 0)" == "srgb(230,140,0)" ]] || fail "no pending look: $(colour_at pending 2 0)"
[[ "$(colour_at confirmed 2 0)" != "srgb(230,140,0)" ]] || fail "still pending after the answer"

step "compare a preset, then recall only its changes"
sed -e '53s/.*/ 1\r/' -e '631s/.*/ 5\r/' "$work/show.vsk" >"$work/scene.vsk"
before=$(wc -l <"$work/sim.log")
xdotool mousemove --window "$wid" 15 $((menubar / 2)) click 1 # the File menu
sleep 0.4
xdotool key Down Down Down Down Down Return # Compare with Preset...
dialog "Open"
sleep 0.5
xdotool type --delay 10 "$work/scene.vsk"
xdotool key Return
compare="$(window_named 15 '^Compare with Preset$')" \
  || fail "no compare window"
shot compare "$compare"
xdotool windowfocus --sync "$compare" key Escape
focus_window "$wid"
xdotool key --clearmodifiers ctrl+shift+o
dialog "Open"
sleep 0.5
xdotool type --delay 10 "$work/scene.vsk"
xdotool key Return
# The device read, the changes, the device read again; the result is a note
# on the window, with no box to close.
wait_for 20 bash -c "(( \$(tail -n +$((before + 1)) '$work/sim.log' | grep -cF -- '<- status') >= 2 ))" \
  || fail "the recall did not finish"
sleep 0.5
no_box || fail "the recall ended with a box"
shot recalled
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- All Off" && fail "the recall sent All Off"
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- D 4>D 1On" || fail "the recall did not send its route"
focus_window "$wid"
save_as after || fail "no preset written after the recall"
cmp -s "$work/scene.vsk" "$work/after.vsk" || fail "the device does not hold the recalled preset"

step "close the window with the help window open"
# Help by its mnemonic: the menu bar's entries move as menus are added.
focus_window "$wid"
xdotool key --clearmodifiers alt+h
window_named 30 '^VESKAR24 Switcher Help$' >/dev/null || fail "no help window"
/usr/bin/python3 "$here/close_window.py" "$wid"
# Closing syncs the last known setting to disk first, slow on a busy disk.
wait_for 20 bash -c "! kill -0 $panel 2>/dev/null" || fail "panel still running after close"
wait "$panel" && status=0 || status=$?
[[ $status -eq 0 ]] || fail "panel exited with $status"

step "the command line: --host 127.0.0.1 --connect"
kill "$sim"
wait "$sim" 2>/dev/null || true
"$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --verbose 2>"$work/sim.log" &
sim=$!
pids+=("$sim")
wait_for 5 grep -q listening "$work/sim.log" || fail "simulator did not start again"
start_with() { # arguments... -> the panel's pid in $started, its window in $started_wid
  QT_QPA_PLATFORM=xcb "$build/bin/veskar24" "$@" &
  started=$!
  pids+=("$started")
  started_wid="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
}
close_started() {
  /usr/bin/python3 "$here/close_window.py" "$started_wid"
  wait_for 20 bash -c "! kill -0 $started 2>/dev/null" || fail "panel still running after close"
  wait "$started" && status=0 || status=$?
  [[ $status -eq 0 ]] || fail "panel exited with $status"
}
start_with --host 127.0.0.1 --connect
wait_for 10 sim_saw status || fail "--connect did not connect"
shot command-line-connect "$started_wid"
close_started

step "the command line: a preset connects and recalls only its changes"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 route d2 d5 on || fail "veskar24ctl route"
before=$(wc -l <"$work/sim.log")
start_with --host 127.0.0.1 "$work/scene.vsk"
# The connect's report, then the recall's two.
wait_for 20 bash -c "(( \$(tail -n +$((before + 1)) '$work/sim.log' | grep -cF -- '<- status') >= 3 ))" \
  || fail "no recall for the preset on the command line"
sleep 0.5
no_box || fail "the recall of the preset on the command line ended with a box"
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- All Off" \
  && fail "opening a preset sent All Off"
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- D 2>D 5Off" \
  || fail "the recall did not take the extra route off"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 diff "$work/scene.vsk" \
  || fail "the device does not hold the preset named on the command line"
close_started

step "the command line: --full-load"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 route d2 d5 on || fail "veskar24ctl route"
before=$(wc -l <"$work/sim.log")
start_with --full-load "$work/scene.vsk"
loaded() { [[ $(tail -n +"$((before + 1))" "$work/sim.log" | grep -cF -- "<- status") -ge 2 ]]; }
wait_for 20 loaded || fail "the preset on the command line was not loaded"
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- All Off" || fail "no full load"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 diff "$work/scene.vsk" \
  || fail "the device does not hold the preset named on the command line"
sleep 2.2 # the load's closing pause
close_started

step "the scene list: --scenes, Ctrl+Shift+E, the second scene and Go"
mkdir -p "$work/scenes"
cp "$work/show.vsk" "$work/scenes/1 first.vsk"
sed -e '54s/.*/ 1\r/' -e '640s/.*/ 7\r/' "$work/scene.vsk" >"$work/scenes/2 second.vsk"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 diff "$work/scenes/2 second.vsk" \
  && fail "the device already holds the second scene"
before=$(wc -l <"$work/sim.log")
start_with --host 127.0.0.1 --connect --scenes "$work/scenes"
wait_for 10 bash -c "tail -n +$((before + 1)) '$work/sim.log' | grep -qF -- '<- status'" \
  || fail "--connect did not connect"
sleep 0.7
# The list docks inside the window, whatever room the screen has beside it.
focus_window "$started_wid"
[[ -z $(xdotool search --onlyvisible --name '^Scenes$' 2>/dev/null) ]] \
  || fail "the scene list floats over the window"
xdotool key --clearmodifiers ctrl+shift+e # closed
sleep 0.5
xdotool key --clearmodifiers ctrl+shift+e # open again, with the focus in it
sleep 0.5
shot scenes "$started_wid"
xdotool key End Return # the second scene, then Go
wait_for 20 bash -c "(( \$(tail -n +$((before + 1)) '$work/sim.log' | grep -cF -- '<- status') >= 3 ))" \
  || fail "no recall for the scene"
sleep 0.5
no_box || fail "Go ended with a box"
shot scene-recalled "$started_wid"
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- All Off" && fail "Go sent All Off"
tail -n +"$((before + 1))" "$work/sim.log" | grep -qF -- "<- D 5>D 1On" \
  || fail "Go did not send the second scene's route"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 diff "$work/scenes/2 second.vsk" \
  || fail "the device does not hold the second scene"
close_started

step "following: a route changed behind the panel's back shows within 3 s"
blueness() { # screenshot column row -> how much bluer than red the box and its edge are
  local x y
  read -r x y <<<"$(crosspoint "$2" "$3")"
  convert "$shots/$1.png" -crop "20x20+$((x - 10))+$((y + menubar - 10))" \
    -format "%[fx:mean.b - mean.r]" info:
}
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 route d7 a2 off || fail "veskar24ctl route"
before=$(wc -l <"$work/sim.log")
start_with --host 127.0.0.1 --connect --follow=1
wait_for 10 bash -c "tail -n +$((before + 1)) '$work/sim.log' | grep -qF -- '<- status'" \
  || fail "--connect did not connect"
sleep 1.5
shot follow-before "$started_wid"
"$build/bin/veskar24ctl" --host 127.0.0.1 --port 10001 route d7 a2 on || fail "veskar24ctl route"
changed_at=$SECONDS
changed_shown() { shot follow-changed "$started_wid" && awk -v b="$(blueness follow-changed 6 17)" 'BEGIN { exit !(b > 0.05) }'; }
wait_for 3 changed_shown || fail "no changed look within 3 s: $(blueness follow-changed 6 17)"
((SECONDS - changed_at <= 3)) || fail "the change took more than 3 s to show"
awk -v b="$(blueness follow-before 6 17)" 'BEGIN { exit !(b < 0.02) }' \
  || fail "the box looked changed before the change: $(blueness follow-before 6 17)"
sleep 4
shot follow-later "$started_wid"
awk -v b="$(blueness follow-later 6 17)" 'BEGIN { exit !(b < 0.02) }' \
  || fail "the changed look stayed: $(blueness follow-later 6 17)"
close_started

# Closing inside a wait ends the program at once and cleanly, also under the
# sanitizers when that build is there.
close_during_wait() { # binary, what to stop the device with
  local binary="$1"
  kill "-$2" "$sim"
  LSAN_OPTIONS="suppressions=$here/../lsan.supp" QT_QPA_PLATFORM=xcb "$binary" 2>"$work/panel.err" &
  local pid=$!
  pids+=("$pid")
  local w
  w="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
  focus_window "$w"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "127.0.0.1"
  xdotool key alt+c
  sleep "$3"
  /usr/bin/python3 "$here/close_window.py" "$w"
  local closed_at
  closed_at=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null && (($(date +%s%N) - closed_at < 1000000000)); do sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "$(basename "$binary") still running 1 s after close in a wait"
  wait "$pid" && status=0 || status=$?
  [[ $status -eq 0 ]] || { cat "$work/panel.err" >&2; fail "exit status $status after close in a wait"; }
  grep -q "Sanitizer" "$work/panel.err" && { cat "$work/panel.err" >&2; fail "sanitizer report"; }
  kill -CONT "$sim"
}
for binary in "$build/bin/veskar24" "$build/../build-asan/bin/veskar24"; do
  [[ -x $binary ]] || continue
  step "close during the connect wait ($binary)"
  close_during_wait "$binary" CONT 1
  step "close during the handshake wait ($binary)"
  close_during_wait "$binary" STOP 2.4
done
echo "e2e: all steps passed; screenshots in $shots"
