#!/usr/bin/env bash
# The speed goals as ratios measured side by side in one run, and memory per row: posting
# against a bare insert (SQLite and MariaDB), reading the existing grid against a bare SELECT,
# matching against that reading, loading against a bare scan of the file, and the bytes per row
# of the existing grid, the review grid and loading; and the existing grid read, refreshed and
# matched through the program's own code on real SQLite and MariaDB books of 100,000
# transactions, against a bare SELECT of the same rows: books keeping the table TransChanges
# ("marks") and books as the suite makes them, without it ("suite"). Each case runs in a process
# of its own and times each path and its baseline in pairs, one right after the other, keeping
# the median of the pairs' ratios: a load that comes and goes (a build or a test run on the same
# machine) weighs on both sides of a pair alike.
# Prints one table with each goal and whether it is met; the exit status is 0 when all are.
#
#   bench/ratios.sh [build-folder]        (default: build)
#
# MARAVEL_RATIOS_PARTS names the parts to measure, of posting, reading, memory, matching, books
# and loading (default: all), e.g. MARAVEL_RATIOS_PARTS="matching loading"; only their rows are
# printed.
# The benchmarks are built first (MARAVEL_RATIOS_NO_BUILD=1 skips that). A throw-away MariaDB
# server is started with a private state folder and port through scripts/mariadb.sh and
# stopped at the end (MARAVEL_RATIOS_MARIADB_PORT chooses the port; by default one from the
# process number); without mariadbd the MariaDB row says so.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
bin="$build/bench"

if [ -z "${MARAVEL_RATIOS_NO_BUILD:-}" ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  fi
  cmake --build "$build" -j"$(nproc)" --target posting_bench matching_bench ofx_load_bench grid_memory_bench existing_books_bench >/dev/null || exit 1
fi
for b in posting_bench matching_bench ofx_load_bench grid_memory_bench existing_books_bench; do
  [ -x "$bin/$b" ] || { echo "missing $bin/$b (is Google Benchmark installed?)" >&2; exit 1; }
done

work=$(mktemp -d)
mdb_state="$work/mariadb"
mdb_port=${MARAVEL_RATIOS_MARIADB_PORT:-$((34000 + $$ % 1000))}
server=""
stop_server() {
  if [ -n "$server" ]; then
    MARAVEL_MARIADB_STATE="$mdb_state" MARAVEL_MARIADB_PORT="$mdb_port" bash "$here/scripts/mariadb.sh" stop \
      >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
parts=" ${MARAVEL_RATIOS_PARTS:-posting reading memory matching books loading} "
# part <name>: whether the part is measured.
part() { case "$parts" in *" $1 "*) return 0 ;; esac; return 1; }
line=""
if part posting || part books; then
  line=$(MARAVEL_MARIADB_STATE="$mdb_state" MARAVEL_MARIADB_PORT="$mdb_port" bash "$here/scripts/mariadb.sh" start \
    2>>"$work/log" | tail -1)
fi
case "$line" in MARAVEL_TEST_MARIADB=*) server=${line#MARAVEL_TEST_MARIADB=} ;; esac

export QT_QPA_PLATFORM=offscreen
# run <output name> <program> <case> [VAR=value ...]: one case, in a process of its own, as JSON.
run() {
  local out="$work/$1" program="$2" name="$3"
  shift 3
  env MARAVEL_BENCH_CASE=1 "$@" "$bin/$program" --benchmark_filter="^${name}\$" --benchmark_format=json \
    >"$out" 2>>"$work/log" || true
}
# value <output name> <case> <key>: the key's number in the case's record ("" when missing).
value() {
  awk -v want="$2" -v key="\"$3\":" '
    /^ *"name": / { line = $0; sub(/^ *"name": "/, "", line); sub(/",? *$/, "", line); inside = (line == want) }
    inside && $1 == key { v = $2; sub(/,$/, "", v); print v; exit }' "$work/$1" 2>/dev/null
}

echo "Measuring (each case alone; this takes a few minutes)..." >&2
# Loading against the bare scan moves by a tenth from one process to the next on a shared
# machine, the two leaning on memory and caches unlike each other: it is measured in several
# processes spread over the run (one after each case below) and the median of theirs is kept.
scan_case='BM_LoadOFXVersusScan/transactions:100000/iterations:15/real_time'
scans=0
scan() {
  part loading || return 0
  scans=$((scans + 1))
  run "scan_$scans.json" ofx_load_bench "$scan_case"
}
# median <key>: the median of the key over the loading processes (the upper middle of an even count).
median() {
  local i
  for ((i = 1; i <= scans; i++)); do value "scan_$i.json" "$scan_case" "$1"; done |
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int(NR / 2) + 1] }'
}
part posting && run post_sqlite.json posting_bench 'BM_PostVsBareInsert/SQLite/iterations:1/real_time' MARAVEL_TEST_MARIADB=
scan
if part posting && [ -n "$server" ]; then
  run post_mariadb.json posting_bench 'BM_PostVsBareInsert/MariaDB/iterations:1/real_time' \
    MARAVEL_BENCH_ENGINE=MariaDB "MARAVEL_TEST_MARIADB=$server"
fi
part reading && run readselect.json matching_bench 'BM_ReadPerBareSelect/rows:100000/iterations:1/real_time'
scan
# What the existing grid holds per row once read (its storage is kept between readings, so
# the process's peak would not grow on a second reading).
if part memory; then
  run existingmem100k.json grid_memory_bench 'BM_ExistingGridMemory/rows:100000/iterations:1/real_time'
  run existingmem300k.json grid_memory_bench 'BM_ExistingGridMemory/rows:300000/iterations:1/real_time'
fi
scan
part matching && run match.json matching_bench 'BM_MatchTransactions/10000/100000/real_time'
scan
part matching && run matchread.json matching_bench 'BM_MatchPerRead/10000/100000/iterations:1/real_time'
scan
part matching && run matchlong.json matching_bench 'BM_MatchLongWindowPerWeek/10000/100000/iterations:1/real_time'
scan
# The existing grid through the program's own read and refresh on real books of 100,000
# transactions, against a bare SELECT of the same rows through the same connection.
for kind in marks suite; do
  part books || { scan; continue; }
  run "books_sqlite_$kind.json" existing_books_bench "BM_ExistingBooks/SQLite/$kind/iterations:1/real_time" \
    MARAVEL_TEST_MARIADB=
  if [ -n "$server" ]; then
    run "books_mariadb_$kind.json" existing_books_bench "BM_ExistingBooks/MariaDB/$kind/iterations:1/real_time" \
      "MARAVEL_TEST_MARIADB=$server"
  fi
  scan
done
if part memory; then
  run load100k.json ofx_load_bench 'BM_LoadOFX/transactions:100000/one_line:0/iterations:1/real_time'
  run load300k.json ofx_load_bench 'BM_LoadOFX/transactions:300000/one_line:0/iterations:1/real_time'
fi
scan

failed=0
# row <measure> <value> <comparison: le|lt|ge> <goal> <format>
row() {
  local measure="$1" v="$2" cmp="$3" goal="$4" fmt="$5" shown met
  if [ -z "$v" ]; then
    printf '%-60s %12s   %-8s %s\n' "$measure" "-" "$( [ "$cmp" = ge ] && echo ">=" || { [ "$cmp" = lt ] && echo "<" || echo "<="; })$goal" "not measured"
    failed=1
    return
  fi
  shown=$(awk -v v="$v" -v f="$fmt" 'BEGIN { printf f, v }')
  met=$(awk -v v="$v" -v g="$goal" -v c="$cmp" 'BEGIN { ok = (c == "le") ? v <= g : (c == "lt") ? v < g : v >= g; print ok ? "yes" : "NO" }')
  [ "$met" = yes ] || failed=1
  printf '%-60s %12s   %-8s %s\n' "$measure" "$shown" "$( [ "$cmp" = ge ] && echo ">=" || { [ "$cmp" = lt ] && echo "<" || echo "<="; })$goal" "$met"
}

rs='BM_ReadPerBareSelect/rows:100000/iterations:1/real_time'
sel=$(value readselect.json "$rs" bare_select_ms)
ex=$(value readselect.json "$rs" read_ms)
ma=$(value match.json 'BM_MatchTransactions/10000/100000/real_time' real_time)
sc=$(median bare_scan_ms)
lo=$(median load_ms)

printf '%-60s %12s   %-8s %s\n' "Measure" "Value" "Goal" "Met"
printf '%-60s %12s   %-8s %s\n' "-------" "-----" "----" "---"
part posting && for engine in SQLite MariaDB; do
  f=post_$(echo "$engine" | tr 'A-Z' 'a-z').json
  n="BM_PostVsBareInsert/$engine/iterations:1/real_time"
  row "Posting / bare insert, rows/s ($engine)" "$(value "$f" "$n" share_of_bare_insert)" ge 0.1 '%.3f'
  # 6 a row, and each batch's own begin, lock, account read and commit shared by its 100 rows.
  row "Posting: statements per row ($engine)" "$(value "$f" "$n" statements_per_row)" le 6.1 '%.2f'
done
part reading && row "Existing grid read / bare SELECT, 100k rows" "$(value readselect.json "$rs" read_per_bare_select)" le 4 '%.2f'
# Books keeping TransChanges, then books as the suite makes them (digests).
part books && for kind in marks suite; do
  for engine in SQLite MariaDB; do
    f=books_$(echo "$engine" | tr 'A-Z' 'a-z')_$kind.json
    n="BM_ExistingBooks/$engine/$kind/iterations:1/real_time"
    k="$engine, $kind"
    # On books without the marks a change in older transactions is found by digesting them all,
    # and a server keeps no change counter of its own but its log position: after any change
    # the server reads every row of the year's transactions and lines once (see the README's
    # "Speed"), 11 to 13 times a matching of 1,000 rows that reads nothing.
    one_new=0.05 older=0.05 matching=1.5 unchanged=0.05
    if [ "$kind" = suite ]; then
      older=0.1 matching=2
      [ "$engine" = MariaDB ] && { unchanged=0.25 one_new=0.5 older=0.5 matching=30; }
    fi
    row "Books: first read / bare SELECT ($k)" "$(value "$f" "$n" first_read_per_bare_select)" le 2 '%.2f'
    row "Books: refresh, nothing changed / read ($k)" "$(value "$f" "$n" refresh_unchanged_per_read)" le $unchanged '%.3g'
    row "Books: refresh, one new / read ($k)" "$(value "$f" "$n" refresh_one_new_per_read)" le $one_new '%.3g'
    row "Books: refresh, one older changed / read ($k)" "$(value "$f" "$n" refresh_one_changed_per_read)" le $older '%.3g'
    row "Books: refresh, 10,000 new / read ($k)" "$(value "$f" "$n" refresh_10k_new_per_read)" le 0.5 '%.3f'
    row "Books: matching 1k after a change / unchanged ($k)" \
      "$(value "$f" "$n" matching_after_change_per_unchanged)" le $matching '%.2f'
    # A file's log empty at the read (the program just opened the books) or begun again by a
    # checkpoint since: the first refresh after one new transaction, timed alone.
    if [ "$engine" = SQLite ]; then
      row "Books: first refresh, log empty / read ($k)" \
        "$(value "$f" "$n" refresh_after_open_per_read)" le $one_new '%.3g'
      row "Books: first refresh, log begun again / read ($k)" \
        "$(value "$f" "$n" refresh_after_log_restart_per_read)" le $one_new '%.3g'
    fi
  done
done
part matching && row "Matching 10k x 100k / existing grid read" \
  "$(value matchread.json 'BM_MatchPerRead/10000/100000/iterations:1/real_time' match_per_read)" lt 0.5 '%.3f'
part matching && row "Matching, 32,767 match days / 7 days" \
  "$(value matchlong.json 'BM_MatchLongWindowPerWeek/10000/100000/iterations:1/real_time' long_per_week)" le 3 '%.2f'
part loading && row "Loading / bare scan of the file, 100k rows" "$(median ratio_to_bare_scan)" le 8 '%.2f'
if part memory; then
row "Existing grid bytes per row, 100k" \
  "$(value existingmem100k.json 'BM_ExistingGridMemory/rows:100000/iterations:1/real_time' grid_bytes_per_row)" le 400 '%.0f'
row "Existing grid bytes per row, 300k" \
  "$(value existingmem300k.json 'BM_ExistingGridMemory/rows:300000/iterations:1/real_time' grid_bytes_per_row)" le 400 '%.0f'
row "Review grid bytes per row, 100k" \
  "$(value load100k.json 'BM_LoadOFX/transactions:100000/one_line:0/iterations:1/real_time' grid_bytes_per_row)" le 400 '%.0f'
row "Review grid bytes per row, 300k" \
  "$(value load300k.json 'BM_LoadOFX/transactions:300000/one_line:0/iterations:1/real_time' grid_bytes_per_row)" le 400 '%.0f'
row "Loading peak bytes per row, 100k" \
  "$(value load100k.json 'BM_LoadOFX/transactions:100000/one_line:0/iterations:1/real_time' peak_bytes_per_row)" le 400 '%.0f'
row "Loading peak bytes per row, 300k" \
  "$(value load300k.json 'BM_LoadOFX/transactions:300000/one_line:0/iterations:1/real_time' peak_bytes_per_row)" le 400 '%.0f'
fi
[ -n "$server" ] || ! { part posting || part books; } || echo "(no MariaDB server could be started: see scripts/install-deps.sh)"
if [ -n "${MARAVEL_RATIOS_VERBOSE:-}" ]; then
  echo
  printf 'Times (ms): bare SELECT %s, existing read %s, matching %s, bare scan %s, loading %s\n' \
    "$sel" "$ex" "$ma" "$sc" "$lo"
  printf 'Loading / bare scan in each process: %s\n' \
    "$(for ((i = 1; i <= scans; i++)); do value "scan_$i.json" "$scan_case" ratio_to_bare_scan; done |
      awk '{ printf "%s%.2f", (NR > 1 ? " " : ""), $1 }')"
fi
exit $failed
