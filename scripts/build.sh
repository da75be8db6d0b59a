#!/usr/bin/env bash
# Configures (once) and builds one build folder.
#   scripts/build.sh [build-dir] [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
# Let ccache share results between checkouts in different folders (CI builds
# a fresh clone elsewhere).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# A cold build asks no extra preprocessor run of ccache: the compiler's own
# dependency lists give it the headers.
export CCACHE_DEPEND=${CCACHE_DEPEND:-true}
# The test programs use a precompiled header: ccache reuses results built
# with one only when told to ignore the header's timestamps and __TIME__.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake "$dir" "$@"
fi
cmake --build "$dir" -j "$jobs"
