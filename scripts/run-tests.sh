#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the
# sanitizer build and the end-to-end suite under a real X server.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# The suites mostly wait on a device or a timer: twice as many as there are
# cores keep the cores busy.
jobs=$(($(nproc) * 2))
./scripts/build.sh default
./scripts/in-netns.sh ctest --test-dir build --output-on-failure -j"$jobs"

./scripts/build.sh asan
./scripts/in-netns.sh ctest --test-dir build-asan --output-on-failure -j"$jobs"

./scripts/in-netns.sh tests/e2e/run-e2e.sh build
./scripts/in-netns.sh tests/e2e/run-e2e-desktop.sh build
./scripts/in-netns.sh tests/e2e/run-e2e-cues.sh build
