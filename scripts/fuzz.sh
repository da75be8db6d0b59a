#!/usr/bin/env bash
# Runs one fuzz harness under libFuzzer.
#   scripts/fuzz.sh <harness> [seconds]      (default 600 seconds)
#   scripts/fuzz.sh --list                   (the harnesses there are)
# New inputs are merged into a work folder outside the repository
# (MOSSEL_FUZZ_WORK, default ~/.cache/mossel-fuzz/<harness>); a finding is
# written to its crashes/ folder and the script fails. A crash worth keeping
# goes into tests/fuzz/regressions/<harness>/ once its reader is fixed; until
# then it waits in tests/fuzz/pending/<harness>/, and CI's short run skips
# that harness.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOSSEL_FUZZ_BUILD:-$root/build-sanitize}

harnesses() {
  for f in "$root"/tests/fuzz/harnesses/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done
}

# The longest input each harness is given: enough for its seeds and the
# structures its reader knows, small enough to keep runs quick.
max_len_for() {
  case "$1" in
    rom) echo 262144 ;;
    thumbnail) echo 65536 ;;
    inflate|zip|save_state) echo 65536 ;;
    coprocessor_firmware|msu1_track|netplay_pages) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

if [ "${1:-}" = "--list" ]; then harnesses; exit 0; fi
harness=${1:?usage: scripts/fuzz.sh <harness> [seconds]}
seconds=${2:-600}
if ! harnesses | grep -x "$harness" > /dev/null; then
  echo "no harness named '$harness'; there are: $(harnesses | tr '\n' ' ')" >&2
  exit 2
fi

program=$build/tests/fuzz/fuzz_$harness
if [ ! -x "$program" ]; then
  # The fuzz tree is clang's: a tree configured with another compiler is
  # made again.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  CC=clang CXX=clang++ "$root/scripts/build.sh" "$build" -DMOSSEL_SANITIZE=ON -DMOSSEL_FUZZ=ON -DMOSSEL_BENCH=OFF
fi

work=${MOSSEL_FUZZ_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/mossel-fuzz/$harness}
mkdir -p "$work/corpus" "$work/crashes"
cd "$work"
# Harnesses that write files do it in a scratch folder under TMPDIR; memory
# spares them the disk's flushes.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len="$(max_len_for "$harness")" \
  -timeout=30 -artifact_prefix="$work/crashes/" -print_final_stats=0 \
  "$work/corpus" "$root/tests/fuzz/corpus/$harness" > "$work/log.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz_$harness: FINDING (exit $status)"
  tail -n 60 "$work/log.txt"
  for crash in "$work"/crashes/*; do
    [ -f "$crash" ] || continue
    echo "reproduce: $program $crash"
    echo "input ($(stat -c %s "$crash") bytes, base64):"
    head -c 4096 "$crash" | base64
  done
  exit 1
fi
echo "fuzz_$harness: $(grep -Eo 'DONE.*|#[0-9]+ +DONE.*' "$work/log.txt" | tail -1) ok"
