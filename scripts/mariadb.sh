#!/usr/bin/env bash
# Starts or stops a throw-away MariaDB server for the tests: its data folder lives under a
# temporary directory, it listens on a loopback port only, and `stop` removes everything.
#   scripts/mariadb.sh start   prints the environment line the tests read (also written to $STATE/env)
#   scripts/mariadb.sh stop
# With MARAVEL_MARIADB_KEEP=1 (the demo's server) the data folder is kept: `start` reuses a
# running server or starts one on the existing data, and `stop` only stops it.
# The throw-away server keeps its data in memory (/dev/shm) when the machine has room there:
# each test case makes and drops a database of its own, and on a disk every one of those waits
# for its syncs (about 0.8 s a case on a busy disk, 0.05 s in memory). MARAVEL_MARIADB_ON_DISK=1
# keeps it under the state folder instead; the demo's server always does.
set -euo pipefail
STATE=${MARAVEL_MARIADB_STATE:-/tmp/maravel-mariadb-$(id -u)}
PORT=${MARAVEL_MARIADB_PORT:-33306}
PASSWORD=${MARAVEL_MARIADB_PASSWORD:-maravel-test}
KEEP=${MARAVEL_MARIADB_KEEP:-}
# The server's data and socket are its owner's only.
umask 077

server_bin() {
  for b in /usr/sbin/mariadbd /usr/sbin/mysqld /usr/bin/mariadbd; do
    [ -x "$b" ] && { echo "$b"; return; }
  done
  echo "mariadbd not found: run scripts/install-deps.sh" >&2; exit 1
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

answers() { mariadb --no-defaults -uroot --socket="$STATE/mysqld.sock" -e "SELECT 1" >/dev/null 2>&1; }

start() {
  if [ -n "$KEEP" ] && [ -f "$STATE/env" ] && answers; then
    cat "$STATE/env"
    return
  fi
  if [ -n "$KEEP" ]; then
    stop_server
  else
    stop >/dev/null 2>&1 || true
  fi
  # Another server on the port (a second checkout's tests, say): take the next free one.
  while port_in_use "$PORT"; do PORT=$((PORT + 1)); done
  mkdir -p "$STATE"
  local me; me=$(id -un)
  local data="$STATE/data"
  if [ -z "$KEEP" ] && [ -z "${MARAVEL_MARIADB_ON_DISK:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
     [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -gt 1048576 ] 2>/dev/null; then
    data=$(mktemp -d /dev/shm/maravel-mariadb.XXXXXX)
    echo "$data" >"$STATE/datadir"
  fi
  if [ ! -d "$data/mysql" ]; then
    mariadb-install-db --no-defaults --user="$me" --datadir="$data" \
      --auth-root-authentication-method=normal --skip-test-db >"$STATE/install.log" 2>&1
  fi
  # A port can still be held a little after a server on it ended: when the bind fails, the
  # server exits and the next port is tried.
  local ready=""
  for _ in $(seq 1 20); do
    # The demo's server outlives the script that started it (its own session).
    ${KEEP:+setsid} "$(server_bin)" --no-defaults --user="$me" --datadir="$data" \
      --socket="$STATE/mysqld.sock" --pid-file="$STATE/mysqld.pid" \
      --bind-address=127.0.0.1 --port="$PORT" --skip-name-resolve \
      --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
      --log-error="$STATE/error.log" >/dev/null 2>&1 &
    local server=$!
    for _ in $(seq 1 300); do
      if answers; then
        ready=1
        break
      fi
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$ready" ] && break
    wait "$server" 2>/dev/null || true
    PORT=$((PORT + 1))
    while port_in_use "$PORT"; do PORT=$((PORT + 1)); done
  done
  [ -n "$ready" ] || { cat "$STATE/error.log" >&2; echo "MariaDB did not start" >&2; exit 1; }
  mariadb --no-defaults -uroot --socket="$STATE/mysqld.sock" -e "
    CREATE USER IF NOT EXISTS 'maravel'@'127.0.0.1' IDENTIFIED BY '$PASSWORD';
    ALTER USER 'maravel'@'127.0.0.1' IDENTIFIED BY '$PASSWORD';
    GRANT ALL PRIVILEGES ON *.* TO 'maravel'@'127.0.0.1' WITH GRANT OPTION;
    FLUSH PRIVILEGES;" || { cat "$STATE/error.log" >&2; exit 1; }
  echo "MARAVEL_TEST_MARIADB=Server=127.0.0.1;Port=$PORT;UID=maravel;PWD=$PASSWORD" | tee "$STATE/env"
}

stop_server() {
  if [ -f "$STATE/mysqld.pid" ]; then
    local pid; pid=$(cat "$STATE/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$STATE/mysqld.pid"
  fi
}

stop() {
  stop_server
  [ -n "$KEEP" ] && return
  if [ -f "$STATE/datadir" ]; then
    local data; data=$(cat "$STATE/datadir")
    case "$data" in /dev/shm/maravel-mariadb.*) rm -rf "$data" ;; esac
  fi
  rm -rf "$STATE"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
