#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#  1. the release tree: all unit, validation and system tests (each in a
#     process of its own); then, all at once, every test program whose tests
#     share process-wide state (a test profile's settings, database and
#     working folder, a Qt application, a process-wide hook or queue) once
#     more as one process in a shuffled order, repeated, so that no test
#     leans on what another left behind; and two demo runs that must leave a
#     scratch user's home as it was;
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
# The programs whose tests share process-wide state, with how many shuffled
# passes each makes in one process. Left out: the analysis, formats, measure,
# platform and testkit programs, whose tests share nothing in the process.
shuffled_programs=(
  "system/system_tests 3" "window/window_tests 3"
  "transfer/transfer_tests 2" "print/print_tests 2" "acquisition/acquisition_tests 2"
  "records/records_tests 2" "settingsdlg/settingsdlg_tests 2" "android/android_tests 2"
  "imports/imports_tests 2" "settings/settings_tests 2" "cloud/cloud_tests 2" "database/database_tests 2"
  "save/save_tests 2" "xml/xml_tests 2" "storage/storage_tests 2" "paths/paths_tests 2"
  "protect/protect_tests 2" "controls/controls_tests 2" "sound/sound_tests 2"
  "acquisition/acquisition_qt_tests 2" "analysisrun/analysisrun_tests 2"
)
# All at once, each in the background with its own log; then each is waited for.
declare -A shuffled_runs
for entry in "${shuffled_programs[@]}"; do
  read -r program passes <<<"$entry"
  log="$root/build/release/$(basename "$program")-shuffled.log"
  (cd "build/release/tests/$(dirname "$program")" &&
   QT_QPA_PLATFORM=offscreen "./$(basename "$program")" --gtest_shuffle --gtest_repeat="$passes") >"$log" 2>&1 &
  shuffled_runs[$!]="$program"
done
shuffled_failed=0
for pid in "${!shuffled_runs[@]}"; do
  program="${shuffled_runs[$pid]}"
  if ! wait "$pid"; then
    log="$root/build/release/$(basename "$program")-shuffled.log"
    { grep -E -A8 "Failure|FAILED" "$log" || tail -20 "$log"; } | head -200 >&2
    echo "$program failed when its tests ran shuffled in one process; the whole output is in $log" >&2
    shuffled_failed=1
  fi
done
[ "$shuffled_failed" = 0 ] || exit 1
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
