#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a short time (default 30 s)
# from its seed corpus. Any crash fails the run and leaves its input in fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
./scripts/install-deps.sh
./scripts/build.sh fuzz
for target in fuzz_status_report fuzz_reply_assembler fuzz_preset_reader fuzz_batch_line \
  fuzz_osc_message fuzz_names_csv fuzz_device_address fuzz_protections_file; do
  seeds="fuzz/corpus/${target#fuzz_}"
  compgen -G "$seeds/*" >/dev/null || { echo "no seed corpus in $seeds" >&2; exit 1; }
  corpus="$(mktemp -d)"
  cp -r "$seeds/." "$corpus/"
  echo "fuzzing $target for ${seconds}s"
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix=fuzz/ -print_final_stats=0 "$corpus" 2>&1 | tail -3
  rm -rf "$corpus"
done
