#!/usr/bin/env bash
# The whole test run on a small, busy machine: the same tests as scripts/test.sh, held to two
# cores (taskset) with two busy loops on those same cores, so a test that leans on the
# machine's speed (a real timer, a real time-out, an event order it assumes) fails here before
# it fails someone else's CI. Builds first when needed (as scripts/test.sh does, on all
# cores), then starts a throw-away MariaDB (MARAVEL_MARIADB_STATE and MARAVEL_MARIADB_PORT are
# honoured, as by scripts/mariadb.sh). The busy loops and MariaDB end with the script, however
# it ends. Exit code is CTest's. CORES (default 0,1) names the cores to use; JOBS (default two a
# core) how many shards run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
CORES=${CORES:-0,1}
ncores=$(awk -F, '{ print NF }' <<<"$CORES")

busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  bash scripts/mariadb.sh stop >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mariadb_env=$(bash scripts/mariadb.sh start | tail -n 1)
export "$mariadb_env"
export QT_QPA_PLATFORM=offscreen

for _ in $(seq 1 "$ncores"); do
  taskset -c "$CORES" sh -c 'while :; do :; done' &
  busy+=($!)
done

# Two shards a core: a shard waiting on the X server, MariaDB or a second copy of the program
# leaves its core to another shard, as a developer's build on a busy machine would.
JOBS=${JOBS:-$((2 * ncores))}
taskset -c "$CORES" bash scripts/ctest-shards.sh "$BUILD_DIR" -j"$JOBS" --timeout 600
