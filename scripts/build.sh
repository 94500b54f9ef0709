#!/usr/bin/env bash
# Configures and builds one preset: default (plain), asan, bench or fuzz.
#   build.sh PRESET                  everything, quietly (the log only on failure)
#   build.sh PRESET --show TARGET…   only these targets, with the build's progress
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
# CI builds with warnings as errors; a developer's build only shows them.
werror=OFF
if [[ -n ${CI:-} ]]; then werror=ON; fi
# A build through ccache caches the files that read a precompiled header
# only when it may.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
configure=(cmake --preset "$preset" -DVESKAR_WERROR="$werror")
if [[ ${1:-} == --show ]]; then
  shift
  "${configure[@]}" > /dev/null
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
  exit 0
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { "${configure[@]}" && cmake --build --preset "$preset" -j"$(nproc)"; } >"$log" 2>&1; then
  tail -60 "$log"
  echo "build of preset '$preset' failed" >&2
  exit 1
fi
echo "built preset '$preset'"
