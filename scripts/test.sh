#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#  1. the release tree: all unit, validation and system tests (each in a
#     process of its own), the system and window test programs once more each
#     as one process in a shuffled order, repeated, so that no test leans on
#     what another left behind, and two demo runs that must leave a scratch
#     user's home as it was;
#  2. the libraries and their tests under AddressSanitizer + UBSan;
#  3. under ThreadSanitizer, the test programs whose threads hand data to each
#     other: the acquisition, the transfers' batch worker and progress window,
#     the sound layer's request queue and the analysis worker with its limit;
#  4. the libFuzzer targets, all at once, 60 s each with a fixed seed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/install-deps.sh --tests
# Under this command a test server that is missing fails its tests instead
# of skipping them.
export TAVRIN_REQUIRE_SERVERS=1

echo "== release build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs" --timeout 900)
for program in system/system_tests window/window_tests; do
  log="$root/build/release/$(basename "$program")-shuffled.log"
  if ! (cd "build/release/tests/$(dirname "$program")" &&
        QT_QPA_PLATFORM=offscreen "./$(basename "$program")" --gtest_shuffle --gtest_repeat=3 >"$log" 2>&1); then
    grep -E -A8 "Failure|FAILED" "$log" | head -200 >&2
    echo "$program failed when its tests ran shuffled in one process; the whole output is in $log" >&2
    exit 1
  fi
done
bash scripts/check-demo.sh build/release

echo "== sanitizer build (libraries) and tests"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON -DTAVRIN_LIBRARIES_ONLY=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j "$jobs" -LE validation --timeout 1800)

echo "== thread-sanitizer build of the threaded parts and their tests"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TSAN=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target acquisition_tests transfer_tests sound_tests analysisrun_tests
# The suppressions name the uninstrumented Qt libraries' own allocator calls
# (see the file). Starting the test servers forks the threaded test process
# and execs at once, which the sanitizer allows with die_after_fork=0. GLib's
# slice allocator, behind Qt's event loop, hands blocks between threads in a
# way the sanitizer cannot follow; plain malloc keeps it out of the reports.
(cd build/tsan && G_SLICE=always-malloc \
   TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$root/tests/tsan/suppressions.txt" \
   ctest --output-on-failure -j "$jobs" -L tsan --timeout 1800)

echo "== fuzz build (clang) and a fixed-seed run of every target"
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVRIN_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
bash scripts/run-fuzz.sh build/fuzz "${FUZZ_SECONDS:-60}"
