#!/usr/bin/env bash
# Prints the seed of the shuffled test runs: MARAVEL_TEST_SEED when set, else a number from 1
# to 99999 taken from the source's commit (the same commit, the same order every run), else 1.
#   test_seed.sh [SOURCE_DIR]
set -euo pipefail
if [ -n "${MARAVEL_TEST_SEED:-}" ]; then
  if ! [[ "$MARAVEL_TEST_SEED" =~ ^[0-9]+$ ]] || [ "$MARAVEL_TEST_SEED" -lt 1 ] || [ "$MARAVEL_TEST_SEED" -gt 99999 ]; then
    echo "MARAVEL_TEST_SEED must be a whole number from 1 to 99999, not '$MARAVEL_TEST_SEED'" >&2
    exit 2
  fi
  echo "$MARAVEL_TEST_SEED"
  exit 0
fi
commit=$(git -C "${1:-.}" rev-parse HEAD 2>/dev/null || true)
if [ -z "$commit" ]; then
  echo 1
  exit 0
fi
echo $(( 0x${commit:0:7} % 99999 + 1 ))
