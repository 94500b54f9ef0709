#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs them all and prints one table:
# every figure beside its target, whether it meets it, and its baseline from
# the same run.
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

# Whether a figure meets its target: "met" or "NOT MET" where the target is a
# bound on the figure itself ("<= 1.5", "< 50 us", "0"); "-" where it is told
# by another line (a time whose target is its ratio's) or is no bound.
verdict() {
  awk -v value="$1" -v unit="$2" -v target="$3" 'BEGIN {
    n = split(target, word, " ")
    if (target == "0") { print (value + 0 == 0 ? "met" : "NOT MET"); exit }
    if ((word[1] == "<=" || word[1] == "<") && word[2] ~ /^[0-9.]+$/ &&
        (n == 2 || (n == 3 && word[3] == unit))) {
      ok = word[1] == "<=" ? value + 0 <= word[2] + 0 : value + 0 < word[2] + 0
      print (ok ? "met" : "NOT MET"); exit
    }
    print "-"
  }'
}

printf '%-40s %12s %-8s %-22s %-8s %s\n' "figure" "value" "unit" "target" "verdict" "baseline (same run)"
printf '%-40s %12s %-8s %-22s %-8s %s\n' "------" "-----" "----" "------" "-------" "-------------------"
grep '^RESULT' "$out" | while read -r _ name value unit target baseline; do
  printf '%-40s %12s %-8s %-22s %-8s %s\n' "$name" "$value" "$unit" "${target//_/ }" \
    "$(verdict "$value" "$unit" "${target//_/ }")" "${baseline//_/ }"
done
