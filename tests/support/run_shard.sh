#!/usr/bin/env bash
# Runs one shard of a test program: the program's cases of one engine (or of one locale),
# shuffled with the run's seed and split into disjoint shards by GoogleTest's sharding, so that
# across its shards every case runs exactly once, in one long session per shard as the program
# runs. A case that leaves something behind for the next one fails here.
#
#   run_shard.sh --summary FILE --name ENTRY --engine sqlite|mariadb|de_DE --shard I --of N -- PROGRAM
#
# The seed is MARAVEL_TEST_SEED when set (1 to 99999), else one taken from the source's commit,
# so a run of one commit gives the same answer every time and each new commit tries an order of
# its own. The shard's GoogleTest summary goes to stdout and, one line a shard, to FILE (the
# test scripts print FILE at the end); a failing case is named with its program, engine and
# seed, with the commands that run it alone and its shard again.
#
# Temporary files (each case's books, folders and settings) go to a folder of the shard's own
# in memory (/dev/shm) when the machine has room there: on a disk, every commit of a case's
# books waits for its sync, and that was most of a case's time. MARAVEL_TEST_TMPDIR names
# another parent folder; the folder is removed when the shard ends.
set -uo pipefail

summary= name= engine= shard=0 of=1
while [ $# -gt 0 ]; do
  case "$1" in
    --summary) summary=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --engine) engine=$2; shift 2 ;;
    --shard) shard=$2; shift 2 ;;
    --of) of=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run_shard.sh: unknown word $1" >&2; exit 2 ;;
  esac
done
[ $# -ge 1 ] || { echo "run_shard.sh: no program given" >&2; exit 2; }
program=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
seed=$(bash "$here/test_seed.sh" "$source_dir") || exit 2

case "$engine" in
  sqlite) filter='-*MariaDB*' ;;
  mariadb) filter='*MariaDB*' ;;
  # Numbers in files never follow the desktop's locale: those cases run again under German.
  de_DE) filter='*InAnyLocale*-*MariaDB*'; export LC_ALL=de_DE.UTF-8 ;;
  *) echo "run_shard.sh: unknown engine $engine" >&2; exit 2 ;;
esac
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# A program holds the name of each of its cases: one without a case of the German run is not
# started for it (most programs have none, and each start cost a second or more of a busy run).
if [ "$engine" = de_DE ] && ! grep -qaF InAnyLocale "$program"; then
  line="$name: seed $seed, shard $((shard + 1)) of $of: no cases ran, 0 passed (none of its cases runs in another locale)"
  echo "$line"
  [ -n "$summary" ] && printf '%s\n' "$line" >>"$summary"
  exit 0
fi

parent=${MARAVEL_TEST_TMPDIR:-}
if [ -z "$parent" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -gt 524288 ] 2>/dev/null; then
  parent=/dev/shm
fi
# A short name: some cases lay out windows around the paths of their files.
tmp=$(mktemp -d "${parent:-${TMPDIR:-/tmp}}/mvXXXXXX") || exit 1
# Open to every account as /tmp is: some cases act as other users of the machine.
chmod 1777 "$tmp"
trap 'rm -rf "$tmp"' EXIT
# A shard its time limit killed removes nothing: the run that started it does (ctest-shards.sh).
[ -n "${MARAVEL_TEST_RUN_ID:-}" ] && echo "$MARAVEL_TEST_RUN_ID" >"$tmp/.run"
export TMPDIR=$tmp

log=$tmp/.gtest.log
started=$(date +%s.%N)
echo "$name: seed $seed, shard $((shard + 1)) of $of, cases '$filter'${LC_ALL:+ (LC_ALL=$LC_ALL)}"
GTEST_TOTAL_SHARDS=$of GTEST_SHARD_INDEX=$shard "$program" --gtest_shuffle "--gtest_random_seed=$seed" \
  "--gtest_filter=$filter" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
# The processor time of the program and what it started (the second line of `times`).
times >"$tmp/.times"
cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%.1f", t }' "$tmp/.times")

ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log" | tail -n 1)
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | tail -n 1)
# The failed cases, each once (GoogleTest names them after the case and again in its list).
mapfile -t failed < <(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$log" | grep -v '^[0-9]*$' | awk '!seen[$0]++')

line="$name: seed $seed, shard $((shard + 1)) of $of: ${ran:-no} cases ran, ${passed:-0} passed"
[ -n "$skipped" ] && line+=", $skipped skipped"
[ ${#failed[@]} -gt 0 ] && line+=", ${#failed[@]} FAILED"
[ "$rc" -ne 0 ] && [ ${#failed[@]} -eq 0 ] && line+=", ended with status $rc"
line+=" (${seconds} s, processor ${cpu} s)"

program_name=$(basename "$program")
report=$line
if [ "$rc" -ne 0 ]; then
  engine_word=$engine
  [ "$engine" = sqlite ] && engine_word=SQLite
  [ "$engine" = mariadb ] && engine_word=MariaDB
  for case_name in "${failed[@]}"; do
    report+=$'\n'"  FAILED $program_name ($engine_word, seed $seed): $case_name"
    report+=$'\n'"    alone:       ${LC_ALL:+LC_ALL=$LC_ALL }$program --gtest_filter='$case_name'"
  done
  report+=$'\n'"    its shard:   ${LC_ALL:+LC_ALL=$LC_ALL }GTEST_TOTAL_SHARDS=$of GTEST_SHARD_INDEX=$shard $program --gtest_shuffle --gtest_random_seed=$seed --gtest_filter='$filter'"
  report+=$'\n'"    or by CTest: MARAVEL_TEST_SEED=$seed ctest --test-dir $(cd "$(dirname "$program")/.." && pwd) -R '^${name//./\\.}\$' -V"
  [ "$engine" = mariadb ] &&
    report+=$'\n'"    (MariaDB cases need the server: eval export \$(bash scripts/mariadb.sh start | tail -n 1))"
fi
echo "$report"
[ -n "$summary" ] && printf '%s\n' "$report" >>"$summary"
exit "$rc"
