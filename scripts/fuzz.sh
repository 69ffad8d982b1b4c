#!/usr/bin/env bash
# Builds the two libFuzzer targets (saved-state restore, engine performance)
# with clang, ASan and UBSan into build-fuzz and runs each for FUZZ_SECONDS
# (default 60). For a long hunt: FUZZ_SECONDS=3600 scripts/fuzz.sh
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DFERRIK_BUILD_BENCH=OFF -DFERRIK_SANITIZE=fuzzer
cmake --build build-fuzz -j"$jobs" --target fuzz_state fuzz_engine
cd build-fuzz
ctest --output-on-failure -L fuzz
