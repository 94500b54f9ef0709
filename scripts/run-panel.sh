#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled device simulator on
# 127.0.0.1:10001 and the panel beside it. Type 127.0.0.1 and press Connect.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh default

build/bin/veskar24-sim --bind 127.0.0.1 --port 10001 --demo &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
build/bin/veskar24
