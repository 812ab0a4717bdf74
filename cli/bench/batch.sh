#!/usr/bin/env bash
# Batch throughput, side by side: 1,000,000 random decimal lines through
# "duvrel-cli --fields hex" and through the getline + strtod + printf
# baseline, each run ROUNDS times (default 7) in alternation, for two mixes
# of lines: with exponents over the double range, and plain decimals. Prints
# the median wall-clock and CPU times and the ratios.
# Usage: cli/bench/batch.sh [BUILD_DIR] (default build/, configured with
# DUVREL_BUILD_BENCH=ON, the default).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${ROUNDS:-7}"
cli="$build/cli/duvrel-cli"
baseline="$build/cli/bench/duvrel_cli_bench_baseline"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "real user+sys" of one run, in milliseconds, output discarded.
run() {
  local t
  t=$( { TIMEFORMAT='%R %U %S'; time "$@" <"$work/lines" >/dev/null 2>&1; } 2>&1) || true
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%d %d\n", a[1] * 1000, (a[2] + a[3]) * 1000 }'
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

for mix in exponents plain; do
  "$build/cli/bench/duvrel_cli_bench_lines" 1000000 "$mix" >"$work/lines"
  # The answers agree except where the x87 reading differs from strtod's or
  # the value overflows double: the count shows both did the same work.
  "$cli" --fields hex <"$work/lines" >"$work/cli.out" 2>/dev/null || true
  "$baseline" <"$work/lines" >"$work/baseline.out"
  differing=$(paste -d' ' "$work/cli.out" "$work/baseline.out" | awk '$1 != $2' | wc -l)
  echo "== $mix: $(wc -l <"$work/lines") lines, $differing answers differ"
  cli_real=() cli_cpu=() base_real=() base_cpu=()
  for ((i = 0; i < rounds; ++i)); do
    read -r r c < <(run "$cli" --fields hex)
    cli_real+=("$r") cli_cpu+=("$c")
    read -r r c < <(run "$baseline")
    base_real+=("$r") base_cpu+=("$c")
  done
  cr=$(median "${cli_real[@]}") cc=$(median "${cli_cpu[@]}")
  br=$(median "${base_real[@]}") bc=$(median "${base_cpu[@]}")
  echo "duvrel-cli --fields hex:   ${cr} ms wall, ${cc} ms CPU"
  echo "getline + strtod + printf: ${br} ms wall, ${bc} ms CPU"
  awk -v br="$br" -v cr="$cr" -v bc="$bc" -v cc="$cc" \
    'BEGIN { printf "ratio (baseline / duvrel-cli): %.2f wall, %.2f CPU\n", br / cr, bc / cc }'
done
