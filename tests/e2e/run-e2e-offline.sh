#!/usr/bin/env bash
# A show prepared without a device, under a real window manager (openbox):
# File > Open Preset for Editing... from the keyboard before any device is
# connected, a route ticked and another ticked and taken back with Ctrl+Z,
# Ctrl+S, the file read back; nothing reaches the simulator on 127.0.0.1
# meanwhile. Then the device is connected, a route the show holds is ticked on
# it, and File > Send to Device... sends the show: the device is read, only
# what differs goes out, and it is read again. Usage: run-e2e-offline.sh BUILD_DIR
# E2E_SHOTS=dir keeps the screenshots.
set -euo pipefail
e2e_name=e2e-offline
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh" "$@"

no_box() { [[ -z $(xdotool search --onlyvisible --name '^VESKAR24$' 2>/dev/null) ]]; }
line() { sed -n "${2}p" "$1" | tr -d '\r'; } # file number -> that line, without its CR
received() { grep -c -- '<- ' "$work/sim.log" || true; }

# The show: D2 to D2 and D12 to A3 on, input D1 at +3, every other gain at 0.
show="$work/show.vsk"
{
  printf '127.0.0.1\r\n'
  for n in $(seq 1 48); do printf 'Ch %d\r\n' "$n"; done
  for k in $(seq 0 575); do
    if ((k == 25 || k == 443)); then printf ' 1\r\n'; else printf ' 0\r\n'; fi
  done
  for g in $(seq 0 47); do
    if ((g == 0)); then printf ' 9\r\n'; else printf ' 12\r\n'; fi
  done
} >"$show"
[[ $(wc -l <"$show") -eq 673 ]] || fail "the show has $(wc -l <"$show") lines"

start_desktop 1280x1024
export DISPLAY="$desktop_display"
step "openbox runs on a 1280 x 1024 screen"

"$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --verbose 2>"$work/sim.log" &
pids+=($!)
wait_for 5 grep -q listening "$work/sim.log" || fail "simulator did not start"

QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
panel=$!
pids+=("$panel")
wid="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
focus_window "$wid"
sleep 1

step "File > Open Preset for Editing... from the keyboard, no device connected"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key e # Open Preset for &Editing...
dialog "Open"
sleep 0.5
xdotool type --delay 10 "$show"
xdotool key Return
window_named 15 '^Offline: show.vsk$' >/dev/null || fail "the window's title does not name the show"
focus_window "$wid"
sleep 0.5
import -window "$wid" "$shots/offline-opened.png"

step "D1 to D1 ticked, D2 to D1 ticked and taken back with Ctrl+Z, Ctrl+S"
xdotool key shift+Tab # back from the address box to the grid
sleep 0.2
xdotool key space
sleep 0.2
xdotool key Right
sleep 0.2
xdotool key space
sleep 0.3
xdotool key --clearmodifiers ctrl+z
sleep 0.3
xdotool key --clearmodifiers ctrl+s
wait_for 5 bash -c "[[ \$(sed -n 50p '$show' | tr -d '\r') == ' 1' ]]" \
  || fail "the saved show has no D1 to D1: line 50 is \"$(line "$show" 50)\""
[[ $(line "$show" 51) == " 0" ]] || fail "Ctrl+Z did not take D2 to D1 back: line 51 is \"$(line "$show" 51)\""
[[ $(line "$show" 75) == " 1" && $(line "$show" 493) == " 1" && $(line "$show" 626) == " 9" ]] \
  || fail "the saved show lost what it held"
[[ $(wc -l <"$show") -eq 673 ]] || fail "the saved show has $(wc -l <"$show") lines"
no_box || fail "a box opened while the show was edited and saved"
(($(received) == 0)) || fail "the simulator received $(received) lines while the show was edited"
import -window "$wid" "$shots/offline-saved.png"

step "the device connected on its own page (Ctrl+1); D2 to D2 ticked there"
xdotool key --clearmodifiers ctrl+1
sleep 0.5
window_named 5 '^VESKAR24 Switcher$' >/dev/null || fail "Ctrl+1 did not show the device's page"
connect_panel "$wid"
xdotool key shift+Tab # back from the address box to the grid
sleep 0.2
xdotool key Down Right
sleep 0.2
xdotool key space
wait_for 5 sim_saw "D 2>D 2On" || fail "Space on the device's grid did not reach it"
sleep 0.5

step "Ctrl+2 shows the show again; File > Send to Device... sends only what differs"
xdotool key --clearmodifiers ctrl+2
window_named 5 '^Offline: show.vsk$' >/dev/null || fail "Ctrl+2 did not show the show"
before=$(wc -l <"$work/sim.log")
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key d # Sen&d to Device...
sent() { tail -n +$((before + 1)) "$work/sim.log"; }
wait_for 20 bash -c "(( \$(tail -n +$((before + 1)) '$work/sim.log' | grep -cF -- '<- status') >= 2 ))" \
  || fail "the device was not read before and after the send"
sleep 0.5
for expected in "D 1>D 1On" "D 12>A 3On" "I D 1=+3"; do
  sent | grep -qF -- "<- $expected" || fail "the send did not include $expected"
done
! sent | grep -qF -- "<- D 2>D 2On" || fail "the send repeated D2 to D2, which the device held"
! sent | grep -qF -- "<- All" || fail "the send cleared the device as a full load does"
(($(sent | grep -c -- '<- ') == 5)) || fail "the send was not status, three changes, status: $(sent | grep -- '<- ')"
no_box || fail "a box opened after the send"
import -window "$wid" "$shots/offline-sent.png"

kill "$panel" 2>/dev/null || true
echo "e2e-offline: all steps passed; screenshots in $shots"
