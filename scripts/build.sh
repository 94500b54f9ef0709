#!/usr/bin/env bash
# Configures and builds one preset: default (plain), asan, bench or fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j"$(nproc)"; } >"$log" 2>&1; then
  tail -60 "$log"
  echo "build of preset '$preset' failed" >&2
  exit 1
fi
echo "built preset '$preset'"
