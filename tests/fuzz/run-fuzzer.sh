#!/usr/bin/env bash
# Runs one libFuzzer binary for FUZZ_SECONDS (default 60) from its seed corpus.
# New inputs go to a working corpus beside the binary, never into the repository;
# a crash leaves its input in the build's fuzz-artifacts folder.
# Usage: run-fuzzer.sh <fuzzer> <seed corpus> <name>
set -euo pipefail
fuzzer="$1"; seeds="$2"; name="$3"
seconds="${FUZZ_SECONDS:-60}"
work="$(dirname "$fuzzer")/fuzz-work/$name"
artifacts="$(dirname "$fuzzer")/fuzz-artifacts"
mkdir -p "$work" "$artifacts"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$work" "$seeds"; then
  echo "fuzz_$name found a fault: its input is in $artifacts/. Keep it as a regression:"
  echo "  cp $artifacts/$name-<file> tests/fuzz/regressions/$name/"
  echo "and fix the fault; fuzz_replay_tests then replays it in every build."
  exit 1
fi
