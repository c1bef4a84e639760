#!/bin/sh
# Runs a command on the current X display with a window manager that frames the windows
# (title bar and borders), as on a user's desktop; the window manager ends with the command.
# Without one installed the command runs unframed and its framed tests skip themselves.
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  MARAVEL_WINDOW_MANAGER=1
  export MARAVEL_WINDOW_MANAGER
fi
"$@"
rc=$?
if [ -n "${wm:-}" ]; then
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
fi
exit $rc
