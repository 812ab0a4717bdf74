#!/usr/bin/env bash
# Batch throughput, side by side: 1,000,000 random decimal lines through
# "duvrel-cli --fields hex" and through the getline + strtod + printf
# baseline (also built with std::ios::sync_with_stdio(false), a faster second
# reference), each run ROUNDS times (default 7) in alternation, for two mixes
# of lines: with exponents over the double range, and plain decimals. Prints
# the median wall-clock and CPU times and the ratios.
# Usage: cli/bench/batch.sh [BUILD_DIR] (default build/, configured with
# -DDUVREL_BUILD_BENCH=ON, as scripts/test configures it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${ROUNDS:-7}"
cli="$build/cli/duvrel-cli"
baseline="$build/cli/bench/duvrel_cli_bench_baseline"
unsynced="$build/cli/bench/duvrel_cli_bench_baseline_unsynced"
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
  cli_real=() cli_cpu=() base_real=() base_cpu=() uns_real=() uns_cpu=()
  for ((i = 0; i < rounds; ++i)); do
    read -r r c < <(run "$cli" --fields hex)
    cli_real+=("$r") cli_cpu+=("$c")
    read -r r c < <(run "$baseline")
    base_real+=("$r") base_cpu+=("$c")
    read -r r c < <(run "$unsynced")
    uns_real+=("$r") uns_cpu+=("$c")
  done
  cr=$(median "${cli_real[@]}") cc=$(median "${cli_cpu[@]}")
  echo "duvrel-cli --fields hex:   ${cr} ms wall, ${cc} ms CPU"
  for who in base uns; do
    declare -n real="${who}_real" cpu="${who}_cpu"
    r=$(median "${real[@]}") c=$(median "${cpu[@]}")
    label="getline + strtod + printf"
    [[ $who == uns ]] && label="the same, unsynchronised"
    awk -v l="$label" -v r="$r" -v c="$c" -v cr="$cr" -v cc="$cc" 'BEGIN {
      printf "%-26s %d ms wall, %d ms CPU; ratio to duvrel-cli %.2f wall, %.2f CPU\n",
        l ":", r, c, r / cr, c / cc }'
  done
done
