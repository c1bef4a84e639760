#!/usr/bin/env bash
# Runs a command on the current X display with a window manager that frames the windows
# (title bar and borders), as on a user's desktop; the window manager ends with the command.
# Without one installed the command runs unframed and its framed tests skip themselves.
# Should the window manager end during the run, it is started again (it takes in the windows
# already shown) and that is said on stderr, so a window left unframed is never a mystery.
# The script sleeps on its children: it wakes when one of them ends, never on a clock, so it
# takes no processor time from the command while it runs.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
wm=
start_wm() {
  local ready started
  ready=$(mktemp -u "${TMPDIR:-/tmp}/maravel-wm.XXXXXX")
  mkfifo -m 600 "$ready" || return 1
  # A window mapped before the window manager manages the screen is never framed: the
  # command starts once openbox has run its start-up command, which opens the pipe.
  (: <"$ready") &
  started=$!
  openbox --sm-disable --startup "sh -c ': >$ready'" >/dev/null 2>&1 &
  wm=$!
  local ended=
  wait -n -p ended "$started" "$wm"
  rm -f "$ready"
  if [ "$ended" = "$started" ]; then
    return 0
  fi
  # The window manager ended before it managed the screen.
  kill "$started" 2>/dev/null
  wait "$started" 2>/dev/null
  wm=
  return 1
}

if command -v openbox >/dev/null 2>&1 && start_wm; then
  MARAVEL_WINDOW_MANAGER=1
  # A test may pause the window manager to replay a busy desktop's order of events.
  MARAVEL_WINDOW_MANAGER_PID=$wm
  export MARAVEL_WINDOW_MANAGER MARAVEL_WINDOW_MANAGER_PID
  "$@" &
  cmd=$!
  while :; do
    ended=
    if [ -n "$wm" ]; then
      wait -n -p ended "$cmd" "$wm"
      rc=$?
    else
      wait "$cmd"
      rc=$?
      ended=$cmd
    fi
    [ "$ended" = "$cmd" ] && break
    echo "with_window_manager.sh: the window manager ended during the run; starting it again" >&2
    start_wm || echo "with_window_manager.sh: the window manager did not start again" >&2
  done
  # One the command left paused ends too.
  if [ -n "$wm" ]; then
    kill -CONT "$wm" 2>/dev/null
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
  fi
  exit $rc
fi
exec "$@"
