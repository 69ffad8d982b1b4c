#!/usr/bin/env bash
# The instrumented test runs, each in its own build directory:
#   build-asan  every unit and integration test under AddressSanitizer and
#               UndefinedBehaviorSanitizer (any undefined behaviour aborts)
#   build-tsan  the processor's thread test under ThreadSanitizer
#   build-fuzz  both libFuzzer targets for FUZZ_SECONDS each (scripts/fuzz.sh)
# JUCE's modules are compiled with the same instrumentation in every one.
# Each run ends in ctest's summary; with FERRIK_TEST_LOGS set, each run's
# output is also kept there (asan.log, tsan.log, fuzz.log).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
logs="${FERRIK_TEST_LOGS:-}"
keep() { if [ -n "$logs" ]; then tee "$logs/$1"; else cat; fi; }

instrumented=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  -DFERRIK_BUILD_BENCH=OFF)

export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
export TSAN_OPTIONS="second_deadlock_stack=1:history_size=4"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: build-asan"
start=$SECONDS
cmake -S . -B build-asan "${instrumented[@]}" -DFERRIK_SANITIZE=address
cmake --build build-asan -j"$jobs"
echo "build-asan built in $((SECONDS - start)) s"
# Not the editor inside jalv (either test): jalv itself is not instrumented
# and cannot load an instrumented plug-in.
(cd build-asan && ctest --output-on-failure -j"$jobs" -E '^(lv2_jalv_ui|ui_jalv_agree)$') 2>&1 | keep asan.log

echo "== ThreadSanitizer: build-tsan"
start=$SECONDS
cmake -S . -B build-tsan "${instrumented[@]}" -DFERRIK_SANITIZE=thread
cmake --build build-tsan -j"$jobs" --target processor_thread_tests
echo "build-tsan built in $((SECONDS - start)) s"
(cd build-tsan && ctest --output-on-failure -L threads) 2>&1 | keep tsan.log

echo "== libFuzzer, ${FUZZ_SECONDS:-60} s per target: build-fuzz"
"$root/scripts/fuzz.sh" 2>&1 | keep fuzz.log
