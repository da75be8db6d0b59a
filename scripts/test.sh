#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the normal
# build runs the whole suite, the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer) runs it again without the long end-to-end
# suites (test suites whose name ends in E2E).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

"$root/scripts/setup.sh"

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

"$root/scripts/build.sh" "$root/build-sanitize" -DMOSSEL_SANITIZE=ON -DMOSSEL_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" -E 'E2E\.'
