#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs them all and prints one table:
# every figure beside its target and its baseline from the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh bench
bin=build-bench/bench
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# A 1920 x 1080 screen: the bare offscreen one (800 x 800) would make the
# panel scroll, which is not the window operators see.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen:configfile=$PWD/tests/screens/1920x1080.json}"

# Google Benchmark figures, turned into result lines.
"$bin/bench_report" --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_ParseFullReport"/ { printf "RESULT report.parse_full %s %s <_50_us -\n", $3, $5 }
  /^"BM_CheckPresetFile"/ { printf "RESULT preset.check_673_lines %s %s <_1000_us -\n", $3, $5 }
  /^"BM_ParseAndApplyFullReport"/ { printf "RESULT report.parse_and_apply_full %s %s <_10_ms -\n", $3, $5 }
' >>"$out"
"$bin/bench_startup" 2>/dev/null >>"$out"
"$bin/bench_waits" 2>/dev/null >>"$out"
"$bin/bench_preset_load" 2>/dev/null >>"$out"
"$bin/bench_recall" 2>/dev/null >>"$out"
"$bin/bench_follow" 2>/dev/null >>"$out"
"$bin/bench_ctl" 2>/dev/null >>"$out"
"$bin/bench_remote" 2>/dev/null >>"$out"
"$bin/bench_devices" 2>/dev/null >>"$out"
"$bin/bench_soak" 2>/dev/null >>"$out" || true

printf '%-36s %12s %-8s %-22s %s\n' "figure" "value" "unit" "target" "baseline (same run)"
printf '%-36s %12s %-8s %-22s %s\n' "------" "-----" "----" "------" "-------------------"
grep '^RESULT' "$out" | while read -r _ name value unit target baseline; do
  printf '%-36s %12s %-8s %-22s %s\n' "$name" "$value" "$unit" "${target//_/ }" "${baseline//_/ }"
done
