# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source it
# Sourced by the end-to-end scripts, after they set e2e_name: the build to
# test ($1), a work folder, the screenshots folder (E2E_SHOTS keeps them),
# the cleanup of every process they start, and the waits.
e2e_name="${e2e_name:?set by the sourcing script}"
build="$(cd "${1:-build}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
shots="${E2E_SHOTS:-$work/shots}"
# The panel's settings, data and log go to the work folder, never the operator's.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# With no session bus, the bus library forks to start one from a thread of
# the panel; under the sanitizer build that child can deadlock on the
# allocator's lock, and the panel never shows its window. A bus address that
# cannot be reached makes it give up at once instead.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
mkdir -p "$shots"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  # A panel keeps its last known setting as it closes: the folder goes only
  # once every process has (for ten seconds at most), or its rm races that write.
  local until=$((SECONDS + 10)) p
  for p in "${pids[@]}"; do
    while kill -0 "$p" 2>/dev/null && ((SECONDS < until)); do sleep 0.1; done
  done
  rm -rf "$work" || true
}
trap cleanup EXIT

fail() { echo "$e2e_name FAILED: $*" >&2; import -window root "$shots/failed.png" 2>/dev/null || true; echo "--- simulator log" >&2; tail -30 "$work/sim.log" >&2; exit 1; }
step() { echo "$e2e_name: $*"; }
wait_for() { # seconds, command...
  local until=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < until)) || return 1; sleep 0.1; done
}
sim_saw() { grep -qF -- "<- $1" "$work/sim.log"; }
start_xvfb() { # size -> xvfb_display, xvfb_pid: an Xvfb of that size, on a display of its own
  # Runs beside each other sit in network namespaces of their own, where one
  # server's abstract socket is hidden from the next: a server left to pick
  # its display (-displayfd) then takes one another run's server holds,
  # takes no lock, and replaces that server's socket file, and one run's
  # windows or death reach the other. So the display is picked here, one run
  # at a time, and taken only once the server holds its lock file.
  local n lock_fd
  exec {lock_fd}>/tmp/veskar24-e2e-displays.lock
  flock -w 60 "$lock_fd" || { exec {lock_fd}>&-; return 1; }
  xvfb_display="" xvfb_pid=""
  for ((n = 20; n < 300; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    # The server must not inherit the pick's lock, or it holds it while it runs.
    # Without -noreset it resets as its last client leaves, and a panel
    # started just then is refused the display.
    Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 {lock_fd}>&- &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    wait_for 10 server_settled "$n" "$xvfb_pid" || true
    if server_holds "$n" "$xvfb_pid"; then
      xvfb_display=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
  done
  exec {lock_fd}>&-
  [[ -n $xvfb_display ]] || return 1
  wait_for 10 env DISPLAY="$xvfb_display" xdpyinfo >/dev/null 2>&1
}
server_holds() { # display pid -> that server holds the display's lock
  [[ -e /tmp/.X$1-lock && $(tr -dc '0-9' <"/tmp/.X$1-lock" 2>/dev/null) == "$2" ]] \
    && kill -0 "$2" 2>/dev/null
}
server_settled() { # display pid -> the server holds the display or has given up
  server_holds "$1" "$2" || ! kill -0 "$2" 2>/dev/null
}
start_desktop() { # size -> desktop_display: Xvfb of that size with openbox on it
  # Once in a while openbox cannot open a display that has just answered;
  # a fresh display then does.
  local tries d xvfb step
  for tries in 1 2 3; do
    step="Xvfb did not start"
    start_xvfb "$1" && d="$xvfb_display" || d=""
    xvfb=$xvfb_pid
    if [[ -n $d ]] && wait_for 10 env DISPLAY="$d" xdpyinfo >/dev/null 2>&1; then
      step="openbox did not start"
      DISPLAY="$d" openbox >"$work/openbox-$tries.log" 2>&1 &
      pids+=($!)
      if wait_for 10 bash -c "DISPLAY=$d xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"; then
        desktop_display="$d"
        return 0
      fi
      kill "${pids[-1]}" 2>/dev/null || true
    fi
    [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
  done
  cat "$work"/openbox-*.log >&2 2>/dev/null || true
  fail "no desktop of $1: $step"
}
window_named() { # seconds title [any] -> the first shown (or, with any, existing) window of that title
  # xdotool fails with BadWindow when a window closes while it walks the
  # tree, as a file dialog does right before the window it opened appears;
  # so ask again until the deadline instead of trusting one search.
  local until=$((SECONDS + $1)) found opts=(--onlyvisible)
  [[ ${3:-} == any ]] && opts=()
  while :; do
    found="$(xdotool search "${opts[@]}" --name "$2" 2>/dev/null | head -1)" || found=""
    [[ -n $found ]] && echo "$found" && return 0
    ((SECONDS < until)) || return 1
    sleep 0.1
  done
}
focus_window() { # window -> it has the keyboard focus
  # A window found before it is mapped refuses the focus (BadMatch), as a
  # slow sanitizer build's does; so try again until the deadline.
  local until=$((SECONDS + 10))
  until xdotool windowfocus --sync "$1" 2>/dev/null; do
    ((SECONDS < until)) || { xdotool windowfocus --sync "$1"; return; }
    sleep 0.1
  done
}
dialog() { # title -> the file dialog of that title has the keyboard, its text box ready
  local found
  found="$(window_named 20 "$1")" || fail "no dialog $1"
  # On a busy machine the first keys can reach the dialog before it takes
  # the focus, and a path typed in part opens nothing.
  xdotool windowactivate --sync "$found" 2>/dev/null || xdotool windowfocus --sync "$found"
}
connect_panel() { # window -> the panel connected to the simulator by the keyboard alone
  local seen
  seen=$(grep -c -- '<- status' "$work/sim.log" || true)
  xdotool windowactivate --sync "$1"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "127.0.0.1"
  xdotool key alt+c
  wait_for 10 bash -c "(( \$(grep -c -- '<- status' '$work/sim.log') > $seen ))" \
    || fail "no status request"
  sleep 0.8
}
