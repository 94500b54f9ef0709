#!/usr/bin/env bash
# Configures and builds one preset: default (plain), asan, bench or fuzz.
#   build.sh PRESET                  everything, quietly (the log only on failure)
#   build.sh PRESET --show TARGET…   only these targets, with the build's progress
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
if [[ ${1:-} == --show ]]; then
  shift
  cmake --preset "$preset" > /dev/null
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
  exit 0
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j"$(nproc)"; } >"$log" 2>&1; then
  tail -60 "$log"
  echo "build of preset '$preset' failed" >&2
  exit 1
fi
echo "built preset '$preset'"
