#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. The unit tests
# run first in a sanitizer build (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, with libFuzzer's coverage), each test program as
# one process, without the long end-to-end suites (test suites whose name
# contains E2E); then every fuzz harness runs for 10 seconds, two at a time;
# last the normal build runs the whole suite through CTest, one process per
# test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

"$root/scripts/setup.sh"

"$root/scripts/build.sh" "$root/build"
# The sanitizer tree is clang's (the fuzzers need it): a tree configured
# with another compiler is made again.
if [ -f "$root/build-sanitize/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$root/build-sanitize/CMakeCache.txt"; then
  rm -rf "$root/build-sanitize"
fi
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-sanitize" \
  -DMOSSEL_SANITIZE=ON -DMOSSEL_FUZZ=ON -DMOSSEL_BENCH=OFF

echo "== unit tests under the sanitizers"
logs=$(mktemp -d)
failed=0
pids=()
names=()
# The longest programs start first, so that the last ones to finish are short.
slow_first=(test_gen test_reliability test_persist test_launcher test_gl test_runtime)
programs=()
for name in "${slow_first[@]}"; do programs+=("$root/build-sanitize/tests/$name"); done
for program in "$root"/build-sanitize/tests/test_*; do
  [[ " ${slow_first[*]} " == *" $(basename "$program") "* ]] || programs+=("$program")
done
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  ( cd "$root/build-sanitize/tests" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS=suppressions="$root/tests/support/lsan.supp" \
      "$program" --gtest_filter='-*E2E*' --gtest_brief=1 > "$logs/$name.log" 2>&1 ) &
  pids+=($!)
  names+=("$name")
  # Keep at most $jobs programs running.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${names[$i]}: $(grep -E '^\[  PASSED  \]' "$logs/${names[$i]}.log" | tail -1)"
  else
    failed=1
    echo "${names[$i]}: FAILED"
    tail -n 60 "$logs/${names[$i]}.log"
  fi
done
rm -rf "$logs"
[ "$failed" -eq 0 ] || { echo "sanitizer run failed"; exit 1; }

echo "== fuzz harnesses, 10 seconds each"
fuzz_started=$(date +%s)
fuzz_work=$(mktemp -d)
fuzz_failed=0
fuzz_pids=()
fuzz_names=()
for harness in $("$root/scripts/fuzz.sh" --list); do
  # A harness with known findings waiting for their fix (kept in
  # tests/fuzz/pending/<harness>/) is skipped here, and says so.
  if [ -n "$(ls -A "$root/tests/fuzz/pending/$harness" 2>/dev/null)" ]; then
    echo "fuzz_$harness: skipped: known findings in tests/fuzz/pending/$harness/ wait for their fix"
    continue
  fi
  ( MOSSEL_FUZZ_BUILD="$root/build-sanitize" MOSSEL_FUZZ_WORK="$fuzz_work/$harness" \
      "$root/scripts/fuzz.sh" "$harness" 10 > "$fuzz_work/$harness.out" 2>&1 ) &
  fuzz_pids+=($!)
  fuzz_names+=("$harness")
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do sleep 0.2; done
done
for i in "${!fuzz_pids[@]}"; do
  wait "${fuzz_pids[$i]}" || fuzz_failed=1
  cat "$fuzz_work/${fuzz_names[$i]}.out"
done
echo "fuzz stage: $(( $(date +%s) - fuzz_started )) s"
if [ "$fuzz_failed" -ne 0 ]; then
  # The crash inputs stay for the reproducer lines above.
  echo "a fuzz harness found a fault (inputs in $fuzz_work)"
  exit 1
fi
rm -rf "$fuzz_work"

echo "== whole suite"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
