#!/usr/bin/env bash
# The panel on a small screen under a real window manager (openbox), driven
# from the keyboard alone, then the mouse wheel; what the window manager shows
# is read back with xprop, xwininfo and wmctrl. The File menu opens from the
# keyboard on that screen and on two larger ones. Usage: run-e2e-desktop.sh BUILD_DIR
# E2E_SHOTS=dir keeps the screenshots and the window manager's report.
set -euo pipefail
e2e_name=e2e-desktop
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh" "$@"

frame_of() { # client window -> the window manager's frame around it
  xwininfo -tree -id "$1" | awk '/Parent window id/ {print $4}'
}
corner_of() { # window -> "x y" of its top-left corner on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}
dropdown_of() { # panel's process -> its drop-down menu on the screen, if one is open
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DROPDOWN_MENU && echo "$w"
  done
  return 0
}
menu_open() { [[ -n $(dropdown_of "$1") ]]; }
menu_closed() { [[ -z $(dropdown_of "$1") ]]; }
file_menu_opens() { # window, panel's process, screen size -> Alt+F shows the File menu under
  # its title, Escape closes it; sets menubar, the menu bar's height
  local wid=$1 pid=$2 size=$3 menu x y wx wy w h
  xdotool windowactivate --sync "$wid"
  xdotool key alt+f
  wait_for 3 menu_open "$pid" || fail "Alt+F opened no menu on $size"
  menu="$(dropdown_of "$pid" | head -1)"
  import -window root "$shots/file-menu-$size.png"
  read -r x y <<<"$(corner_of "$menu")"
  read -r wx wy <<<"$(corner_of "$wid")"
  read -r w h <<<"$(xwininfo -id "$menu" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
  menubar=$((y - wy))
  # File is the first title: its menu drops from the bar's left end.
  ((x >= wx && x < wx + 40 && menubar > 0 && menubar < 60)) \
    || fail "the menu at $x,$y is not under File (window at $wx,$wy) on $size"
  ((h >= 6 * 16 && x + w <= ${size%x*} && y + h <= ${size#*x})) \
    || fail "the File menu, $w x $h at $x,$y, is not whole on $size"
  xdotool key Escape
  wait_for 3 menu_closed "$pid" || fail "Escape left the File menu open on $size"
  [[ $(xdotool getactivewindow) == "$wid" ]] || fail "the window lost the keyboard on $size"
}

start_desktop 1024x768
export DISPLAY="$desktop_display"
step "openbox runs on a 1024 x 768 screen"

"$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --demo --verbose 2>"$work/sim.log" &
pids+=($!)
wait_for 5 grep -q listening "$work/sim.log" || fail "simulator did not start"

QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
panel=$!
pids+=("$panel")
wid="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
sleep 1

step "the frame, title bar included, starts at the screen's top-left corner"
frame="$(frame_of "$wid")"
frame_at="$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}')"
[[ $frame_at == "0,0" ]] || fail "the frame is at $frame_at"
read -r width height <<<"$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
((width <= 1024 && height <= 768)) || fail "the window is $width x $height on a 1024 x 768 screen"

step "connect and toggle the last column's crosspoint with the keyboard alone"
connect_panel "$wid"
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

step "Alt+F opens the File menu on a 1024 x 768 screen, Escape closes it"
file_menu_opens "$wid" "$panel" 1024x768

step "the wheel over the input gain row scrolls the window and changes no gain"
# This screen cuts only the window's width: the client area, 660 high,
# and the bar across below it.
((height > menubar + 660 && height < menubar + 660 + 30)) || fail "the window is $height high"
row=$((menubar + 154)) # the gain lists' middle; they stay when the grid scrolls
pixels() { sleep 0.5; import -window "$wid" ppm:- | md5sum; }
before=$(grep -c -- '<- ' "$work/sim.log")
xdotool mousemove --window "$wid" 500 "$row"
# The keyboard left the grid scrolled to its last column: back to the start,
# where a turn down scrolls it across.
xdotool click --repeat 4 --delay 150 4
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
xdotool key alt+h
help="$(window_named 5 '^VESKAR24 Switcher Help$')" \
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
help_frame="$(frame_of "$help")"
read -r hx hy <<<"$(corner_of "$help_frame")"
read -r hw hh <<<"$(xwininfo -id "$help_frame" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
((hx >= 0 && hy >= 0 && hx + hw <= 1024 && hy + hh <= 768)) \
  || fail "the help window's frame, $hw x $hh at $hx,$hy, is not on the screen"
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
# Closing syncs the last known setting to disk first, slow on a busy disk.
wait_for 20 bash -c "! kill -0 $panel 2>/dev/null" || fail "panel still running after close"
wait "$panel" && status=0 || status=$?
[[ $status -eq 0 ]] || fail "panel exited with $status"
# Where the whole window fits, too, the frame (title bar included) must start
# at the top-left corner, not the client area.
for size in 1280x1024 1920x1080; do
  step "the frame starts at the top-left corner of a $size screen"
  start_desktop "$size"
  other="$desktop_display"
  DISPLAY="$other" QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
  sized=$!
  pids+=("$sized")
  sized_wid="$(DISPLAY="$other" window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
  at_corner() {
    DISPLAY="$other" xwininfo -id "$(DISPLAY="$other" frame_of "$sized_wid")" \
      | grep -q 'Absolute upper-left Y:  0$'
  }
  wait_for 5 at_corner || fail "the title bar is above a $size screen"
  step "Alt+F opens the File menu on a $size screen, Escape closes it"
  (
    export DISPLAY="$other"
    connect_panel "$sized_wid"
    file_menu_opens "$sized_wid" "$sized" "$size"
  )
  kill "$sized"
done

echo "e2e-desktop: all steps passed; screenshots in $shots"
