#!/usr/bin/env bash
# Runs Maravel on the demo entity: installs what is missing, builds, creates the demo folder
# (only when it does not exist yet, so the demo data survives) and starts the main program
# for journal 1, month 3, entity 1, year 2026 (or, with --prices, the price program for the
# valuation date 03/17/26 and entity 1).
#   bash scripts/run.sh                 the demo in a SQLite file
#   bash scripts/run.sh --mariadb       the demo on a local MariaDB server (several users)
#   bash scripts/run.sh --stop-mariadb  stops that server (its data is kept)
#   bash scripts/run.sh --prices [--mariadb]   the price program on the same demo
#   bash scripts/run.sh [--mariadb] --user NAME  once user profiles exist: signs NAME on with
#                                       the password of MARAVEL_PASSWORD (asked on the terminal
#                                       when it is not set); without --user the program's
#                                       sign-on window asks for both
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PROGRAM=maravelsql
MODE=""
USER_NAME=""
usage() {
  echo "usage: $0 [--prices] [--mariadb | --stop-mariadb] [--user NAME]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --prices) PROGRAM=mvpricessql ;;
    --mariadb|--stop-mariadb) [ -z "$MODE" ] || usage; MODE=$1 ;;
    --user) [ $# -ge 2 ] && [ -n "$2" ] || usage; USER_NAME=$2; shift ;;
    --user=*) USER_NAME=${1#--user=}; [ -n "$USER_NAME" ] || usage ;;
    *) usage ;;
  esac
  shift
done
USER_WORDS=()
if [ -n "$USER_NAME" ]; then
  if [ "$PROGRAM" = mvpricessql ]; then
    echo "$0: the price program signs nobody on; --user is for the main program" >&2
    exit 2
  fi
  if [ -z "${MARAVEL_PASSWORD+set}" ]; then
    if [ -t 0 ]; then
      read -r -s -p "Password for $USER_NAME: " MARAVEL_PASSWORD
      echo
    else
      echo "$0: --user $USER_NAME needs the password in MARAVEL_PASSWORD" >&2
      exit 2
    fi
  fi
  # The program takes the user name after the year, and the password from its environment
  # (never on the command line, which every local account can read).
  USER_WORDS=("$USER_NAME")
  export MARAVEL_SIGNON_PASSWORD="$MARAVEL_PASSWORD"
fi
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -n "$MODE" ]; then
  DEMO=${MARAVEL_DEMO_DIR:-$DATA_HOME/maravel-demo-mariadb}
else
  DEMO=${MARAVEL_DEMO_DIR:-$DATA_HOME/maravel-demo}
fi
# The demo's server: data in the demo folder, loopback only, kept between runs.
server() {
  MARAVEL_MARIADB_STATE="$DEMO/mariadb" MARAVEL_MARIADB_KEEP=1 \
    MARAVEL_MARIADB_PORT=${MARAVEL_MARIADB_PORT:-33406} MARAVEL_MARIADB_PASSWORD="$1" \
    bash scripts/mariadb.sh "$2"
}
if [ "$MODE" = --stop-mariadb ]; then
  server "" stop
  exit 0
fi

BUILD_DIR=${BUILD_DIR:-build}
# Another member of the household runs the build its owner made: a build folder of another
# account (even one its group may write) or one this account cannot write is used as it is (its
# owner rebuilds it), never rebuilt half-way or rewritten under its owner.
if [ -d "$BUILD_DIR" ] && { [ ! -O "$BUILD_DIR" ] || [ ! -w "$BUILD_DIR" ]; }; then
  for p in apps/maravelsql/maravelsql apps/mvpricessql/mvpricessql apps/maravelsql/maravel-demo-setup; do
    if [ ! -x "$BUILD_DIR/$p" ]; then
      echo "run.sh: $BUILD_DIR/$p is not built, and $BUILD_DIR belongs to $(stat -c %U "$BUILD_DIR"):" \
        "ask that account to run scripts/run.sh once, or set BUILD_DIR to a folder of your own" >&2
      exit 1
    fi
  done
  echo "run.sh: using the build in $BUILD_DIR as $(stat -c %U "$BUILD_DIR") left it" >&2
else
  bash scripts/install-deps.sh
  bash scripts/build.sh
fi

# The demo's books and settings are its owner's only; in a household folder (a folder its group
# may write, set up as the README's "The household folder" says) they are the household's.
umask 077
shared_dir=$DEMO
[ -d "$shared_dir" ] || shared_dir=$(dirname "$DEMO")
household=""
if [ -d "$shared_dir" ] && [ -n "$(find "$shared_dir" -maxdepth 0 -perm -g+wx ! -perm -o+w 2>/dev/null)" ]; then
  household=1
  umask 007
fi
mkdir -p "$DEMO"
for f in demo/*; do
  name=$(basename "$f")
  [ "$name" = README.md ] && continue
  [ -e "$DEMO/$name" ] || cp -r "$f" "$DEMO/$name"
done
# The price files reach a demo folder made before they were added (the statements are not
# copied again: a posted one was renamed and must not come back).
for f in demo/Downloads/CS031726.pri demo/Downloads/BAAPRI_20260317.csv demo/Downloads/fx031726.ofx; do
  [ -e "$DEMO/Downloads/$(basename "$f")" ] || cp "$f" "$DEMO/Downloads/"
done
# The statement with the buy and the sale over two lots reaches an older demo folder once: a
# marker remembers it, so that it does not come back after it was posted and renamed.
if [ ! -e "$DEMO/Downloads/.fx031826-added" ]; then
  [ -e "$DEMO/Downloads/fx031826.ofx" ] || cp demo/Downloads/fx031826.ofx "$DEMO/Downloads/"
  : >"$DEMO/Downloads/.fx031826-added"
fi
# The broker directory and the permission catalogue are program data: the build puts them next
# to the executable, and the demo folder is the program folder here, so they are refreshed
# there on every run.
cp "$BUILD_DIR/apps/maravelsql/brokers.ini" "$DEMO/brokers.ini"
cp "$BUILD_DIR/apps/maravelsql/Userprofile.ini" "$DEMO/Userprofile.ini"
if [ "$MODE" = --mariadb ] && [ -d "$DEMO/mariadb" ] && [ ! -O "$DEMO/mariadb" ]; then
  # Another member of the household made the demo's server: its owner starts it and sets the
  # books up; this account connects through the household's qmsql.ini (a server that is not
  # running is told by the program's own connection box).
  echo "run.sh: the demo's MariaDB server belongs to $(stat -c %U "$DEMO/mariadb"), who starts it" \
    "(scripts/run.sh --mariadb); connecting to it" >&2
elif [ "$MODE" = --mariadb ]; then
  # The server account's password is made once, at random, and kept beside the data.
  [ -s "$DEMO/mariadb-password" ] || head -c 24 /dev/urandom | base64 | tr -d '/+=' >"$DEMO/mariadb-password"
  env_line=$(server "$(cat "$DEMO/mariadb-password")" start | tail -n 1)
  "$BUILD_DIR/apps/maravelsql/maravel-demo-setup" --mariadb "${env_line#*=};Database=maravel_demo" \
    "$DEMO" "$ROOT/schema/mariadb.sql" >/dev/null
  # The server takes the next free port when the one asked for is busy: say which it took and
  # where the program finds it.
  asked_port=${MARAVEL_MARIADB_PORT:-33406}
  taken_port=$(printf '%s\n' "$env_line" | sed -n 's/.*;Port=\([0-9]*\);.*/\1/p')
  if [ -n "$taken_port" ] && [ "$taken_port" != "$asked_port" ]; then
    echo "run.sh: port $asked_port is busy; the demo's MariaDB server listens on port $taken_port" \
      "(stored in $DEMO/qmsql.ini and $DEMO/mariadb/env)" >&2
  fi
else
  "$BUILD_DIR/apps/maravelsql/maravel-demo-setup" "$DEMO" "$ROOT/schema/sqlite.sql" >/dev/null
fi

# In a household folder every member opens the same books and statements: what this account
# made there (the copies above keep their modes, the setup makes the books its own) is opened to
# the group. The MariaDB server's own data stays its owner's.
if [ -n "$household" ]; then
  for f in demo/*; do
    name=$(basename "$f")
    [ "$name" = README.md ] || [ ! -e "$DEMO/$name" ] ||
      find "$DEMO/$name" -user "$(id -u)" ! -perm -g+rw -exec chmod g+rwX {} + 2>/dev/null || true
  done
  for f in "$DEMO"/maravel-demo.db "$DEMO"/maravel-demo.db-wal "$DEMO"/maravel-demo.db-shm "$DEMO"/qmsql.ini \
    "$DEMO"/brokers.ini "$DEMO"/Userprofile.ini; do
    [ ! -O "$f" ] || chmod g+rw "$f"
  done
fi

export MARAVEL_PROGRAM_DIR="$DEMO"
export MARAVEL_WINDOWS_DIR="$DEMO"
if [ "$PROGRAM" = mvpricessql ]; then
  # Word 1 is not used, word 2 is the valuation date as typed, word 3 the entity whose
  # valuation date is recorded.
  exec "$BUILD_DIR/apps/mvpricessql/mvpricessql" 1 031726 1 "qmsqlini=$DEMO/qmsql.ini"
fi
exec "$BUILD_DIR/apps/maravelsql/maravelsql" 1 3 1 2026 ${USER_WORDS[@]+"${USER_WORDS[@]}"} "qmsqlini=$DEMO/qmsql.ini"
