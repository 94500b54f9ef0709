#!/usr/bin/env bash
# Installs what is missing, builds the panel and the simulator (showing the
# build's progress; the tests are left for run-tests.sh), starts the bundled
# device simulator on 127.0.0.1:10001 and the panel beside it, its address box
# set to 127.0.0.1: press Connect.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh default --show veskar24 veskar24-sim

build/bin/veskar24-sim --bind 127.0.0.1 --port 10001 --demo &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
build/bin/veskar24 --host 127.0.0.1
