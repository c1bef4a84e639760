#!/bin/sh
# Runs a command on the current X display with a window manager that frames the windows
# (title bar and borders), as on a user's desktop; the window manager ends with the command.
# Without one installed the command runs unframed and its framed tests skip themselves.
# Should the window manager end during the run, it is started again (it takes in the windows
# already shown) and that is said on stderr, so a window left unframed is never a mystery.
wm=
ready=
start_wm() {
  ready=$(mktemp -u "${TMPDIR:-/tmp}/maravel-wm.XXXXXX")
  # A window mapped before the window manager manages the screen is never framed: the
  # command starts once openbox has run its start-up command.
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  i=0
  while [ ! -e "$ready" ] && [ $i -lt 300 ] && wm_runs; do
    sleep 0.1
    i=$((i + 1))
  done
  if [ -e "$ready" ]; then
    rm -f "$ready"
    return 0
  fi
  return 1
}
# Running and not a zombie (a child that ended stays listed until it is waited for).
wm_runs() {
  [ -n "$wm" ] || return 1
  state=$(cut -d' ' -f3 "/proc/$wm/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

if command -v openbox >/dev/null 2>&1 && start_wm; then
  MARAVEL_WINDOW_MANAGER=1
  # A test may pause the window manager to replay a busy desktop's order of events.
  MARAVEL_WINDOW_MANAGER_PID=$wm
  export MARAVEL_WINDOW_MANAGER MARAVEL_WINDOW_MANAGER_PID
  "$@" &
  cmd=$!
  while kill -0 "$cmd" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$cmd/stat" 2>/dev/null)" != Z ]; do
    if ! wm_runs; then
      wait "$wm" 2>/dev/null
      echo "with_window_manager.sh: the window manager ended during the run; starting it again" >&2
      start_wm || echo "with_window_manager.sh: the window manager did not start again" >&2
    fi
    sleep 0.2
  done
  wait "$cmd"
  rc=$?
  # One the command left paused ends too.
  kill -CONT "$wm" 2>/dev/null
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  exit $rc
fi
if [ -n "$wm" ]; then
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
fi
exec "$@"
