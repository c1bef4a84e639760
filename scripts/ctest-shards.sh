#!/usr/bin/env bash
# Runs CTest on a build folder (scripts/test.sh and scripts/stress-test.sh do) with the run's
# seed fixed for every shard, then prints the shards' own GoogleTest summaries, passing or not,
# and how to run a failed case again. Exit code is CTest's.
#   scripts/ctest-shards.sh BUILD_DIR [CTEST WORDS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
seed=$(bash tests/support/test_seed.sh .)
export MARAVEL_TEST_SEED=$seed
summary=$build/Testing/shards.log
mkdir -p "$build/Testing"
: >"$summary"
echo "Test seed: $seed (MARAVEL_TEST_SEED=$seed runs this order again)"
# The shards' temporary folders, also of a shard killed at its time limit, go with the run.
export MARAVEL_TEST_RUN_ID="$$-$(date +%s%N)"
remove_shard_folders() {
  local d
  for d in /dev/shm/mv?????? "${MARAVEL_TEST_TMPDIR:-${TMPDIR:-/tmp}}"/mv??????; do
    [ -f "$d/.run" ] && [ "$(cat "$d/.run" 2>/dev/null)" = "$MARAVEL_TEST_RUN_ID" ] && rm -rf "$d"
  done
  return 0
}
trap remove_shard_folders EXIT
rc=0
# The per-case entries of a developer's build (-DMARAVEL_PER_CASE_TESTS=ON) run the same cases
# again one process each: the shards hold them all already.
ctest --test-dir "$build" --output-on-failure --label-exclude percase "$@" || rc=$?
echo
echo "Shard summaries (seed $seed):"
sort "$summary" | grep -v '^  ' || true
if grep -q '^  FAILED' "$summary"; then
  echo
  echo "Failed cases (seed $seed):"
  awk '/^[^ ]/ { head = $0 } /^  / { if (head) { print head; head = "" } print }' "$summary"
fi
exit "$rc"
