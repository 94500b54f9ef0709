#!/usr/bin/env bash
# Three devices in one panel under a real window manager (openbox), on a
# 1024 x 768 screen: FOH on 127.0.0.1, Stage on 127.0.0.2 and Monitors on
# 127.0.0.3, each a simulator on port 10001. A second device is added from
# the keyboard, Ctrl+2 shows it, Space ticks a box there that reaches Stage
# alone; a third is added and connected, and the strip shows all three;
# Stage's simulator killed while FOH is shown, the strip shows it lost (in
# red) between the other two with no box, and FOH's and Monitors' pages
# still work. Usage: run-e2e-devices.sh BUILD_DIR
# E2E_SHOTS=dir keeps the screenshots.
set -euo pipefail
e2e_name=e2e-devices
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh" "$@"

events() { find "$XDG_DATA_HOME" -name events.log -print0 | xargs -0 cat 2>/dev/null || true; }
logged() { events | grep -cE -- "$1" || true; }
no_box() { [[ -z $(xdotool search --onlyvisible --name '^VESKAR24$' 2>/dev/null) ]]; }
saw() { # log line -> the simulator of that log received the line
  grep -qF -- "<- $2" "$work/$1"
}
# The strip along the window's foot, one label a device: its runs of text
# from the left, "d" for dark text and "r" for the red of a device lost,
# told apart by gaps of 10 columns or more ("d r": the first connected, the
# second lost).
strip() {
  local w h
  read -r w h <<<"$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
  import -window "$wid" -crop "${w}x20+0+$((h - 22))" -depth 8 txt:- | awk '
    NR > 1 {
      split($1, at, ","); x = at[1] + 0
      gsub(/[()]/, "", $2); split($2, c, ",")
      if (c[1] > 120 && c[2] < 90 && c[3] < 90) red[x] = 1
      else if (c[1] < 110 && c[2] < 110 && c[3] < 110) dark[x] = 1
      if (x > last) last = x
    }
    END {
      gap = 99
      for (x = 0; x <= last; x++) {
        if (!red[x] && !dark[x]) { gap++; continue }
        if (gap >= 10) runs = runs (runs == "" ? "" : " ") "d"
        if (red[x]) runs = substr(runs, 1, length(runs) - 1) "r"
        gap = 0
      }
      print runs
    }'
}
strip_says() { [[ $(strip) == "$1" ]]; }

start_desktop 1024x768
export DISPLAY="$desktop_display"
step "openbox runs on a 1024 x 768 screen"

start_sim() { # address log -> sim_pid: a simulator on that address, port 10001
  "$build/bin/veskar24-sim" --bind "$1" --port 10001 --verbose 2>"$work/$2" &
  sim_pid=$!
  pids+=("$sim_pid")
  wait_for 5 grep -q listening "$work/$2" || fail "the simulator on $1 did not start"
}
start_sim 127.0.0.1 sim.log
start_sim 127.0.0.2 stage.log
stage_sim=$sim_pid
start_sim 127.0.0.3 monitors.log

QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
panel=$!
pids+=("$panel")
wid="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
focus_window "$wid"
sleep 1
connect_panel "$wid"

step "Device > Add Device... from the keyboard: Stage at 127.0.0.2, the first named FOH"
xdotool key --clearmodifiers alt+d
sleep 0.5
xdotool key e # Add D&evice...
dialog "Add Device"
sleep 0.3
xdotool type --delay 20 "127.0.0.2"
xdotool key Tab
xdotool type --delay 20 "Stage"
xdotool key Tab
xdotool type --delay 20 "FOH"
xdotool key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Add Device$' >/dev/null 2>&1" \
  || fail "the Add Device dialog stayed open"
wait_for 10 bash -c "grep -qF 'Device Stage added at 127.0.0.2' <(find '$XDG_DATA_HOME' -name events.log -exec cat {} +)" \
  || fail "Stage was not added"
focus_window "$wid"

step "Stage's page is shown: Alt+C connects it"
xdotool key --clearmodifiers alt+c
wait_for 10 saw stage.log status || fail "Stage was not asked for its status"
sleep 0.8
no_box || fail "a box opened while Stage connected"
import -window "$wid" "$shots/two-devices.png"

step "Ctrl+1 and Ctrl+2 switch; Space on Stage's grid reaches Stage alone"
xdotool key --clearmodifiers ctrl+1
sleep 0.5
import -window "$wid" "$shots/foh-shown.png"
xdotool key --clearmodifiers ctrl+2
sleep 0.5
foh_before=$(grep -c -- '<- ' "$work/sim.log")
xdotool key shift+Tab # back from the address box to the grid
sleep 0.2
xdotool key space
wait_for 5 saw stage.log "D 1>D 1On" || fail "Space on Stage's grid did not reach Stage"
sleep 0.5
[[ $(grep -c -- '<- ' "$work/sim.log") -eq $foh_before ]] || fail "Stage's tick reached FOH too"
(($(logged '^[^ ]+ [^ ]+ Stage: window: Input D1 to Output D1 on') == 1)) \
  || fail "the log has no line of Stage's tick"
import -window "$wid" "$shots/stage-ticked.png"

step "the strip shows both devices, neither lost"
wait_for 5 strip_says "d d" || fail "the strip shows \"$(strip)\", not two devices"

step "a third device, Monitors at 127.0.0.3, added and connected from the keyboard"
xdotool key --clearmodifiers alt+d
sleep 0.5
xdotool key e # Add D&evice...
dialog "Add Device"
sleep 0.3
xdotool type --delay 20 "127.0.0.3"
xdotool key Tab
xdotool type --delay 20 "Monitors"
xdotool key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Add Device$' >/dev/null 2>&1" \
  || fail "the Add Device dialog stayed open for Monitors"
wait_for 10 bash -c "grep -qF 'Device Monitors added at 127.0.0.3' <(find '$XDG_DATA_HOME' -name events.log -exec cat {} +)" \
  || fail "Monitors was not added"
focus_window "$wid"
xdotool key --clearmodifiers alt+c
wait_for 10 saw monitors.log status || fail "Monitors was not asked for its status"
sleep 0.8
no_box || fail "a box opened while Monitors connected"
wait_for 5 strip_says "d d d" || fail "the strip shows \"$(strip)\", not three devices"
import -window "$wid" "$shots/three-devices.png"

step "Stage's simulator killed while FOH is shown: the strip shows it lost, no box"
xdotool key --clearmodifiers ctrl+1
sleep 0.5
kill "$stage_sim"
wait "$stage_sim" 2>/dev/null || true
wait_for 10 bash -c "grep -qE 'Stage: panel: lost the connection' <(find '$XDG_DATA_HOME' -name events.log -exec cat {} +)" \
  || fail "the loss of Stage is not in the log"
sleep 1
no_box || fail "the loss of a device not shown opened a box"
wait_for 5 strip_says "d r d" || fail "the strip shows \"$(strip)\", not Stage lost between FOH and Monitors"
import -window "$wid" "$shots/stage-lost.png"

step "FOH's page still works"
xdotool key shift+Tab # back from the address box to the grid
sleep 0.2
xdotool key space
wait_for 5 saw sim.log "D 1>D 1On" || fail "Space on FOH's grid sent nothing after Stage was lost"
no_box || fail "a box is open after the tick on FOH"
import -window "$wid" "$shots/foh-after-loss.png"

step "Monitors' page still works"
xdotool key --clearmodifiers ctrl+3
sleep 0.5
xdotool key shift+Tab # back from the address box to the grid
sleep 0.2
xdotool key space
wait_for 5 saw monitors.log "D 1>D 1On" || fail "Space on Monitors' grid sent nothing"
no_box || fail "a box is open after the tick on Monitors"

kill "$panel" 2>/dev/null || true
echo "e2e-devices: all steps passed; screenshots in $shots"
