#!/bin/sh
# Runs a command on the current X display with a window manager that frames the windows
# (title bar and borders), as on a user's desktop; the window manager ends with the command.
# Without one installed the command runs unframed and its framed tests skip themselves.
if command -v openbox >/dev/null 2>&1; then
  ready=$(mktemp -u "${TMPDIR:-/tmp}/maravel-wm.XXXXXX")
  # A window mapped before the window manager manages the screen is never framed: the
  # command starts once openbox has run its start-up command.
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  i=0
  while [ ! -e "$ready" ] && [ $i -lt 300 ] && kill -0 "$wm" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  if [ -e "$ready" ]; then
    rm -f "$ready"
    MARAVEL_WINDOW_MANAGER=1
    export MARAVEL_WINDOW_MANAGER
  fi
fi
"$@"
rc=$?
if [ -n "${wm:-}" ]; then
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
fi
exit $rc
