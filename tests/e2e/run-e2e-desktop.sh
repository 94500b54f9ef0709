#!/usr/bin/env bash
# The panel on a small screen under a real window manager (openbox), driven
# from the keyboard alone, then the mouse wheel; what the window manager shows
# is read back with xprop and wmctrl. Usage: run-e2e-desktop.sh BUILD_DIR
# E2E_SHOTS=dir keeps the screenshots and the window manager's report.
set -euo pipefail
e2e_name=e2e-desktop
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh" "$@"

frame_of() { # client window -> the window manager's frame around it
  xwininfo -tree -id "$1" | awk '/Parent window id/ {print $4}'
}

display="$(free_display $((200 + RANDOM % 100)))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
start_window_manager "$display"
step "openbox runs on a 1024 x 768 screen"

"$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --demo --verbose 2>"$work/sim.log" &
pids+=($!)
wait_for 5 grep -q listening "$work/sim.log" || fail "simulator did not start"

QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
panel=$!
pids+=("$panel")
wid="$(xdotool search --sync --name '^VESKAR24 Switcher$' | head -1)"
sleep 1

step "the frame, title bar included, starts at the screen's top-left corner"
frame="$(frame_of "$wid")"
frame_at="$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}')"
[[ $frame_at == "0,0" ]] || fail "the frame is at $frame_at"
read -r width height <<<"$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
((width <= 1024 && height <= 768)) || fail "the window is $width x $height on a 1024 x 768 screen"

step "connect and toggle the last column's crosspoint with the keyboard alone"
xdotool windowactivate --sync "$wid"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "127.0.0.1"
xdotool key alt+c
wait_for 10 sim_saw status || fail "no status request"
sleep 0.8
xdotool key shift+Tab # back from the address box to the grid
xdotool key End
sleep 0.3
import -window "$wid" "$shots/small-screen-last-column.png"
before=$(grep -c -- '<- ' "$work/sim.log")
xdotool key space
wait_for 3 sim_saw "A 8>D 1O" || fail "Space on the last column sent nothing"
[[ $(grep -c -- '<- ' "$work/sim.log") -eq $((before + 1)) ]] || fail "Space sent more than one command"
sleep 0.3
import -window "$wid" "$shots/small-screen-toggled.png"

step "Ctrl+Z undoes the keyboard toggle"
toggled=$(grep -o -- '<- A 8>D 1O[nf]*' "$work/sim.log" | tail -1)
inverse="A 8>D 1On"
[[ $toggled == *On ]] && inverse="A 8>D 1Off"
before=$(grep -c -- "<- $inverse" "$work/sim.log" || true)
xdotool key --clearmodifiers ctrl+z
wait_for 5 bash -c "(( \$(grep -c -- '<- $inverse' '$work/sim.log') > $before ))" \
  || fail "Ctrl+Z did not send $inverse"
grep -qF -- "<- All Off" "$work/sim.log" && fail "the undo sent All Off"

step "the wheel over the input gain row scrolls the window and changes no gain"
menubar=$((height - 660)) # the client area is 660 high; this screen cuts only its width
((menubar > 0 && menubar < 60)) || fail "the window is $height high"
row=$((menubar + 154)) # the gain lists' middle, the window scrolled to the top
pixels() { sleep 0.5; import -window "$wid" ppm:- | md5sum; }
before=$(grep -c -- '<- ' "$work/sim.log")
xdotool mousemove --window "$wid" 500 "$row"
at_top=$(pixels)
xdotool click --repeat 3 --delay 150 5
[[ $(pixels) != "$at_top" ]] || fail "the window did not scroll"
xdotool click --repeat 3 --delay 150 4
[[ $(pixels) == "$at_top" ]] || fail "the window did not scroll back"
[[ $(grep -c -- '<- ' "$work/sim.log") -eq $before ]] || fail "the wheel sent to the device"
# The pointer was on a gain list: once clicked, that list follows the wheel.
xdotool click 1
sleep 0.3
xdotool key Escape
xdotool click 5
wait_for 3 sim_saw "I " || fail "the wheel did not change the focused gain list"
[[ $(grep -c -- '<- ' "$work/sim.log") -eq $((before + 1)) ]] || fail "one notch sent more than one command"

step "the help window: out of the task bar, not kept in front"
xdotool mousemove --window "$wid" 128 10 click 1 # the menu bar's Help, after File, Edit and About
help="$(timeout 5 xdotool search --sync --onlyvisible --name '^VESKAR24 Switcher Help$' | head -1)" \
  || fail "no help window"
sleep 0.5
{
  echo "# wmctrl -l -G"
  wmctrl -l -G
  echo "# xprop of the help window"
  xprop -id "$help" WM_TRANSIENT_FOR _NET_WM_STATE _NET_WM_WINDOW_TYPE
  echo "# xprop of the main window"
  xprop -id "$wid" _NET_WM_STATE _NET_WM_WINDOW_TYPE WM_NORMAL_HINTS _NET_FRAME_EXTENTS
} >"$shots/window-manager.txt"
cat "$shots/window-manager.txt"
xprop -id "$help" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "help window is in the task bar"
xprop -id "$help" WM_TRANSIENT_FOR | grep -q 'not found' || fail "help window is transient"
xdotool windowactivate --sync "$wid"
sleep 0.5
stacking="$(xprop -root _NET_CLIENT_LIST_STACKING)"
main_hex="$(printf '0x%x' "$wid")"
help_hex="$(printf '0x%x' "$help")"
# Bottom to top: the main window, once active, lies above the help window.
[[ ${stacking%%"$main_hex"*} == *"$help_hex"* ]] || fail "the help window stays in front: $stacking"

step "closing the main window closes the help window and ends the program"
/usr/bin/python3 "$here/close_window.py" "$wid"
wait_for 5 bash -c "! kill -0 $panel 2>/dev/null" || fail "panel still running after close"
wait "$panel" && status=0 || status=$?
[[ $status -eq 0 ]] || fail "panel exited with $status"
# Where the whole window fits, too, the frame (title bar included) must start
# at the top-left corner, not the client area.
for size in 1280x1024 1920x1080; do
  step "the frame starts at the top-left corner of a $size screen"
  other="$(free_display $((300 + RANDOM % 100)))"
  Xvfb "$other" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 env DISPLAY="$other" xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $size"
  start_window_manager "$other"
  DISPLAY="$other" QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
  sized=$!
  pids+=("$sized")
  sized_wid="$(DISPLAY="$other" xdotool search --sync --name '^VESKAR24 Switcher$' | head -1)"
  at_corner() {
    DISPLAY="$other" xwininfo -id "$(DISPLAY="$other" frame_of "$sized_wid")" \
      | grep -q 'Absolute upper-left Y:  0$'
  }
  wait_for 5 at_corner || fail "the title bar is above a $size screen"
  kill "$sized"
done

echo "e2e-desktop: all steps passed; screenshots in $shots"
