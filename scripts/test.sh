#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# the plain build's tests first, then the sanitizer and fuzzer runs
# (scripts/test-sanitizers.sh). Ends with the totals of all runs in ctest's
# summary form.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
logs="$root/build/test-logs"
rm -rf "$logs"
mkdir -p "$logs"
(cd "$root/build" && ctest --output-on-failure -j2) 2>&1 | tee "$logs/plain.log"
FERRIK_TEST_LOGS="$logs" "$root/scripts/test-sanitizers.sh"

total=0
failed=0
summary=""
for run in plain asan tsan fuzz; do
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$run.log" | tail -1)"
  if [ -z "$line" ]; then
    echo "no ctest summary from the $run run"
    exit 1
  fi
  n="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<< "$line")"
  f="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<< "$line")"
  total=$((total + n))
  failed=$((failed + f))
  summary="$summary $run $((n - f))/$n,"
done
echo "All runs:${summary%,}"
echo "$(( (total - failed) * 100 / total ))% tests passed, $failed tests failed out of $total"
[ "$failed" -eq 0 ]
