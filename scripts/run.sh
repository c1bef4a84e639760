#!/usr/bin/env bash
# Runs Maravel on the demo entity: installs what is missing, builds, creates the demo folder
# (only when it does not exist yet, so the demo data survives) and starts the main program
# for journal 1, month 3, entity 1, year 2026.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
DEMO=${MARAVEL_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/maravel-demo}

mkdir -p "$DEMO"
for f in demo/*; do
  name=$(basename "$f")
  [ "$name" = README.md ] && continue
  [ -e "$DEMO/$name" ] || cp "$f" "$DEMO/$name"
done
# The broker directory is program data: the build puts it next to the executable, and the
# demo folder is the program folder here, so it is refreshed there on every run.
cp "$BUILD_DIR/apps/maravelsql/brokers.ini" "$DEMO/brokers.ini"
"$BUILD_DIR/apps/maravelsql/maravel-demo-setup" "$DEMO" "$ROOT/schema/sqlite.sql" >/dev/null

export MARAVEL_PROGRAM_DIR="$DEMO"
export MARAVEL_WINDOWS_DIR="$DEMO"
exec "$BUILD_DIR/apps/maravelsql/maravelsql" 1 3 1 2026 "qmsqlini=$DEMO/qmsql.ini"
