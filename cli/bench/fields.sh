#!/usr/bin/env bash
# What the explanations cost beside the pattern alone: the same random
# decimal lines (LINES, default 1,000,000) through "duvrel-cli --fields hex",
# "--fields shortest", "--fields correct_reading" and "--json" (every field),
# for each type (TYPES, default every named one), each run ROUNDS times
# (default 3) in alternation. Prints the median CPU time of each and its
# ratio to --fields hex of the same type.
# Usage: cli/bench/fields.sh [BUILD_DIR] (default build/, configured with
# -DDUVREL_BUILD_BENCH=ON, as scripts/test configures it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${ROUNDS:-3}"
lines="${LINES:-1000000}"
types="${TYPES:-double float extended half bfloat16 tf32 e5m2 e4m3 quad}"
cli="$build/cli/duvrel-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/cli/bench/duvrel_cli_bench_lines" "$lines" plain >"$work/lines"

# "user+sys" of one run, in milliseconds, output discarded.
cpu() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$cli" "$@" <"$work/lines" >/dev/null 2>&1; } 2>&1) || true
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%d\n", (a[1] + a[2]) * 1000 }'
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

forms=("--fields hex" "--fields shortest" "--fields correct_reading" "--json")
printf '%-10s' type
for f in "${forms[@]}"; do printf '%26s' "$f"; done
echo
for type in $types; do
  declare -A runs=()
  for ((i = 0; i < rounds; ++i)); do
    for f in "${forms[@]}"; do
      # shellcheck disable=SC2086
      runs[$f]+="$(cpu -t "$type" $f) "
    done
  done
  # shellcheck disable=SC2086
  hex=$(median ${runs["--fields hex"]})
  printf '%-10s' "$type"
  for f in "${forms[@]}"; do
    # shellcheck disable=SC2086
    m=$(median ${runs[$f]})
    awk -v m="$m" -v h="$hex" 'BEGIN { printf "%14d ms (%5.1fx)", m, m / (h > 0 ? h : 1) }'
  done
  echo
  unset runs
done
