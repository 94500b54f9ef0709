#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the
# sanitizer build and the end-to-end suite under a real X server.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# The suites mostly wait on a device or a timer, each suite for about as long
# as its slowest test: four per core keep that wait the whole suite's.
jobs=$(($(nproc) * 4))
./scripts/build.sh default

# The plain suite and the end-to-end runs mostly wait too, so they run beside
# the sanitizer build, each in a network namespace of its own (each run's
# simulator listens on 127.0.0.1:10001, each run has its own X display). The
# build yields the cores to them whenever they need them. Without namespaces
# they share one loopback and take turns.
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
beside=()
run_beside() { # name command... -> started in the background, its output in $logs/name
  local name=$1
  shift
  "$@" >"$logs/$name" 2>&1 &
  beside+=("$name:$!")
}
# run-e2e.sh also closes the sanitizer build's panel inside a wait: it starts
# once that build is whole, beside the sanitizer suite.
if ./scripts/in-netns.sh --available; then
  run_beside plain-suite ./scripts/in-netns.sh ctest --test-dir build --output-on-failure -j"$jobs"
  run_beside e2e-desktop ./scripts/in-netns.sh tests/e2e/run-e2e-desktop.sh build
  run_beside e2e-cues ./scripts/in-netns.sh tests/e2e/run-e2e-cues.sh build
  run_beside e2e-devices ./scripts/in-netns.sh tests/e2e/run-e2e-devices.sh build
  run_beside e2e-offline ./scripts/in-netns.sh tests/e2e/run-e2e-offline.sh build
  e2e_beside=true
else
  ./scripts/in-netns.sh ctest --test-dir build --output-on-failure -j"$jobs"
  ./scripts/in-netns.sh tests/e2e/run-e2e-desktop.sh build
  ./scripts/in-netns.sh tests/e2e/run-e2e-cues.sh build
  ./scripts/in-netns.sh tests/e2e/run-e2e-devices.sh build
  ./scripts/in-netns.sh tests/e2e/run-e2e-offline.sh build
  e2e_beside=false
fi

failed=()
if nice -n 10 ./scripts/build.sh asan; then
  if $e2e_beside; then run_beside e2e ./scripts/in-netns.sh tests/e2e/run-e2e.sh build; fi
  ./scripts/in-netns.sh ctest --test-dir build-asan --output-on-failure -j"$jobs" ||
    failed+=(sanitizer-suite)
  if ! $e2e_beside; then ./scripts/in-netns.sh tests/e2e/run-e2e.sh build || failed+=(e2e); fi
else
  failed+=(sanitizer-build)
fi

for run in "${beside[@]}"; do
  name="${run%%:*}"
  status=0
  wait "${run#*:}" || status=$?
  echo "=== $name"
  cat "$logs/$name"
  ((status == 0)) || failed+=("$name")
done
if ((${#failed[@]} > 0)); then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
