#!/usr/bin/env bash
# The whole test run: install what is missing, build, start a throw-away MariaDB,
# run every test in parallel, stop MariaDB. Exit code is CTest's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

trap 'bash scripts/mariadb.sh stop >/dev/null 2>&1 || true' EXIT
mariadb_env=$(bash scripts/mariadb.sh start | tail -n 1)
export "$mariadb_env"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 300
