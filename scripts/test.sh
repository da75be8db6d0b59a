#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. The unit tests
# run first in a sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer),
# each test program as one process, without the long end-to-end suites (test
# suites whose name contains E2E); then the normal build runs the whole suite
# through CTest, one process per test. The fuzz harnesses' seeds and kept
# crash inputs replay in both builds (test_fuzz); scripts/fuzz.sh runs them
# under libFuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

"$root/scripts/setup.sh"

"$root/scripts/build.sh" "$root/build"
"$root/scripts/build.sh" "$root/build-sanitize" -DMOSSEL_SANITIZE=ON -DMOSSEL_BENCH=OFF

echo "== unit tests under the sanitizers"
logs=$(mktemp -d)
failed=0
pids=()
names=()
for program in "$root"/build-sanitize/tests/test_*; do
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

echo "== whole suite"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
