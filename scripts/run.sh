#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it: scripts/run.sh [ROM] [options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/mossel3" "$@"
