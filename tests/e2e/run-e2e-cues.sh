#!/usr/bin/env bash
# Cues under a real window manager (openbox), against a device that answers
# each command 300 ms late, on a 1024 x 768 and a 1920 x 1080 screen: two Gos
# half a second apart finish the first cue without a gap or a box, one key is
# one cue, Ctrl+Z in the address box right after a load from the File menu
# undoes it, the thumb across runs the way the grid does, and the scene list
# covers no part of the window. Usage: run-e2e-cues.sh BUILD_DIR
# E2E_SHOTS=dir keeps the screenshots.
set -euo pipefail
e2e_name=e2e-cues
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh" "$@"

# Three cues, each a dozen routes away from the one before, and a preset to load.
scenes="$work/scenes"
mkdir -p "$scenes"
fixture="$here/../fixtures/front-of-house.vsk"
cue() { # name first-crosspoint -> a preset with 12 routes from there, on its own
  awk -v from="$2" 'NR >= 50 && NR <= 625 { k = NR - 50; on = k >= from && k < from + 12
    printf " %d\r\n", on; next } { print }' "$fixture" >"$1"
}
cue "$scenes/Cue 1.vsk" 30
cue "$scenes/Cue 2.vsk" 200
cue "$scenes/Cue 3.vsk" 400
cue "$work/loaded.vsk" 500

events() { find "$XDG_DATA_HOME" -name events.log -print0 | xargs -0 cat 2>/dev/null || true; }
logged() { events | grep -cF -- "$1" || true; }
no_box() { [[ -z $(xdotool search --onlyvisible --name '^VESKAR24$' 2>/dev/null) ]]; }
address_box() { # window -> clicks into the address box
  xdotool mousemove --window "$1" 330 $((menubar + 29)) click 1
}

run_on() { # screen size
  local size=$1 wid panel sim gap
  start_desktop "$size"
  export DISPLAY="$desktop_display"
  rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  mkdir -p "$XDG_CONFIG_HOME/veskar24"
  printf '[Scenes]\nFolder=%s\n' "$scenes" >"$XDG_CONFIG_HOME/veskar24/veskar24.conf"
  "$build/bin/veskar24-sim" --bind 127.0.0.1 --port 10001 --demo --ack-delay 300 --verbose \
    2>"$work/sim.log" &
  sim=$!
  pids+=("$sim")
  wait_for 5 grep -q listening "$work/sim.log" || fail "simulator did not start"
  QT_QPA_PLATFORM=xcb "$build/bin/veskar24" &
  panel=$!
  pids+=("$panel")
  wid="$(window_named 30 '^VESKAR24 Switcher$' any)" || fail "no panel window"
  focus_window "$wid"
  sleep 1
  connect_panel "$wid"
  menubar=21 # the menu bar's height in the panel's font, near enough for a click

  step "$size: the scene list opens inside the window"
  xdotool key --clearmodifiers ctrl+shift+e
  sleep 1
  [[ -z $(xdotool search --onlyvisible --name '^Scenes$' 2>/dev/null) ]] \
    || fail "the scene list floats over the window on $size"
  read -r w h <<<"$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
  ((w <= ${size%x*} && h <= ${size#*x})) || fail "the window, $w x $h, is larger than $size"
  xdotool key Home # the first scene
  sleep 0.3
  import -window "$wid" "$shots/scenes-$size.png"

  step "$size: two Gos half a second apart: the first cue runs to its end, no box"
  xdotool key space
  sleep 0.5
  xdotool key space
  until_done() { (($(logged 'Preset recalled') >= $1)); }
  local deadline=$((SECONDS + 20))
  until until_done 1; do
    no_box || fail "a box opened during the cue on $size"
    ((SECONDS < deadline)) || fail "the first cue did not finish on $size"
    sleep 0.1
  done
  no_box || fail "a box opened after the cue on $size"
  (($(logged 'Go “Cue 1”') == 1)) || fail "Cue 1 did not go once"
  (($(logged 'Go again when it has finished') == 1)) || fail "the second Go was not refused"
  (($(logged 'Go “Cue 2”') == 0)) || fail "the second Go played Cue 2"
  # The commands of the cue, each logged (and stamped) within a moment of
  # its answer: none waits for anything.
  gap=$(events | awk '/Go “Cue 1”/ { on = 1 } on && /sent / { split($2, t, ":")
      now = (t[1] * 3600 + t[2] * 60 + t[3]) * 1000; if (last) { d = now - last; if (d > max) max = d }
      last = now } /Preset recalled/ { on = 0 } END { printf "%d", max }')
  ((gap < 1000)) || fail "the first cue stood still for $gap ms on $size"

  step "$size: one key per cue ends at Cue 3"
  for n in 2 3; do
    xdotool key space
    wait_for 20 until_done "$n" || fail "Cue $n did not finish on $size"
  done
  (($(logged 'Go “Cue 3”') == 1)) || fail "the third Go did not play Cue 3"
  no_box || fail "a box is open after three cues on $size"
  sleep 0.5
  import -window "$wid" "$shots/cued-$size.png"

  step "$size: Ctrl+Z in the address box right after a load from the File menu undoes it"
  xdotool key --clearmodifiers alt+f
  sleep 0.5
  xdotool key w # Load Preset without IP addr
  dialog "Open"
  sleep 0.5
  xdotool type --delay 10 "$work/loaded.vsk"
  xdotool key Return
  wait_for 40 bash -c "grep -qF 'Load Preset loaded.vsk' <(find '$XDG_DATA_HOME' -name events.log -exec cat {} +)" \
    || fail "the load did not finish on $size"
  address_box "$wid"
  sleep 0.3
  xdotool key --clearmodifiers ctrl+z
  wait_for 20 bash -c "grep -qF 'Undo Load Preset loaded.vsk' <(find '$XDG_DATA_HOME' -name events.log -exec cat {} +)" \
    || fail "Ctrl+Z in the address box did not undo the load on $size"

  if [[ $size == 1024x768 ]]; then
    step "$size: dragging the thumb across to the right shows later columns"
    read -r w h <<<"$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
    local bar_y=$((h - 7))
    names() { import -window "$wid" -crop "300x30+130+$((menubar + 150))" ppm:- | md5sum; }
    # Back to the first columns: a wheel turned up over the gain lists
    # scrolls a window that only scrolls across.
    xdotool mousemove --window "$wid" 400 $((menubar + 172)) click --repeat 10 --delay 50 4
    sleep 0.3
    local at_start
    at_start=$(names)
    xdotool mousemove --window "$wid" 40 "$bar_y" mousedown 1
    xdotool mousemove --window "$wid" 300 "$bar_y"
    xdotool mousemove --window "$wid" 500 "$bar_y" mouseup 1
    sleep 0.5
    import -window "$wid" "$shots/dragged-$size.png"
    [[ $(names) != "$at_start" ]] || fail "dragging the thumb right showed no later columns"
  fi
  import -window "$wid" "$shots/cues-$size.png"
  kill "$panel" "$sim" 2>/dev/null || true
  # The panel keeps its last known setting as it closes: the next run's
  # panel starts once that is written.
  local until=$((SECONDS + 10))
  while kill -0 "$panel" 2>/dev/null && ((SECONDS < until)); do sleep 0.1; done
  wait "$sim" 2>/dev/null || true
}

for size in 1024x768 1920x1080; do
  run_on "$size"
done
echo "e2e-cues: all steps passed; screenshots in $shots"
