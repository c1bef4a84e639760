#!/usr/bin/env bash
# The whole test run: install what is missing, build, start a throw-away MariaDB,
# run every test in parallel, stop MariaDB. Exit code is CTest's.
# Each test program runs whole, once per engine, shuffled with the run's seed and split into
# shards over the cores (tests/support/run_shard.sh); MARAVEL_TEST_SEED (1 to 99999) picks
# the seed, else the commit does. Every shard's summary is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

trap 'bash scripts/mariadb.sh stop >/dev/null 2>&1 || true' EXIT
mariadb_env=$(bash scripts/mariadb.sh start | tail -n 1)
export "$mariadb_env"
export QT_QPA_PLATFORM=offscreen
bash scripts/ctest-shards.sh "$BUILD_DIR" -j"$(nproc)" --timeout 300
