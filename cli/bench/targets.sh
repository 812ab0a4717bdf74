#!/usr/bin/env bash
# duvrel-cli against what its users would run instead, side by side in one
# run, on the same random decimal lines (LINES, default 1,000,000, with
# exponents over the double range as cli/bench/make_lines.cpp writes them):
#   --fields hex        against a getline + strtod + printf program with the
#                       streams unsynchronised (duvrel_cli_bench_baseline_unsynced)
#   --fields exact      against strtod + std::to_chars at full precision
#                       (duvrel_cli_bench_exact_baseline)
#   the seven fields hex,shortest,hexfloat,exact,ulp,next_up,next_down
#                       against the same facts from Python's standard
#                       library (cli/bench/explain.py), on LINES / 10 lines
#   --fields shortest and correct_reading against --fields hex
# and, where REFERENCE names another build of duvrel-cli (the last release),
# --fields hex, decimal and binary of double, float and extended against it.
# Each command runs ROUNDS times (default 5) in alternation; the least CPU
# time (user + sys) of each counts, the one least disturbed by the rest of
# the machine. Prints each time and the ratio the targets are taken on.
# Usage: [REFERENCE=OLD/duvrel-cli] cli/bench/targets.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${ROUNDS:-5}"
lines="${LINES:-1000000}"
reference="${REFERENCE:-}"
cli="$build/cli/duvrel-cli"
bench="$build/cli/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench/duvrel_cli_bench_lines" "$lines" >"$work/lines"
head -n "$((lines / 10))" "$work/lines" >"$work/tenth"

# Least "user+sys" in milliseconds of the command's runs so far, by name.
declare -A best=()
cpu() {
  local name=$1 input=$2 t ms
  shift 2
  t=$( { TIMEFORMAT='%U %S'; time "$@" <"$input" >/dev/null 2>&1; } 2>&1) || true
  ms=$(awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%d\n", (a[1] + a[2]) * 1000 }')
  if [[ -z ${best[$name]:-} || $ms -lt ${best[$name]} ]]; then best[$name]=$ms; fi
}

seven=hex,shortest,hexfloat,exact,ulp,next_up,next_down
for ((i = 0; i < rounds; ++i)); do
  cpu baseline "$work/lines" "$bench/duvrel_cli_bench_baseline_unsynced"
  cpu exact_baseline "$work/lines" "$bench/duvrel_cli_bench_exact_baseline"
  cpu python "$work/tenth" python3 "$root/cli/bench/explain.py"
  cpu seven "$work/tenth" "$cli" -f "$seven"
  cpu exact "$work/lines" "$cli" -f exact
  for type in double float extended; do
    for field in hex decimal binary shortest correct_reading; do
      cpu "$type $field" "$work/lines" "$cli" -t "$type" -f "$field"
      if [[ -n $reference && $field =~ ^(hex|decimal|binary)$ ]]; then
        cpu "reference $type $field" "$work/lines" "$reference" -t "$type" -f "$field"
      fi
    done
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
echo "$lines lines, least CPU time of $rounds runs each"
echo "--fields hex (double): ${best[double hex]} ms; getline + strtod + printf" \
  "(unsynchronised): ${best[baseline]} ms: $(ratio "${best[baseline]}" "${best[double hex]}")x as fast"
echo "--fields exact: ${best[exact]} ms; strtod + to_chars at full precision:" \
  "${best[exact_baseline]} ms: $(ratio "${best[exact_baseline]}" "${best[exact]}")x as fast"
echo "the seven fields, $((lines / 10)) lines: ${best[seven]} ms; Python: ${best[python]} ms:" \
  "$(ratio "${best[python]}" "${best[seven]}")x as fast"
for type in double float extended; do
  echo "$type: shortest $(ratio "${best[$type shortest]}" "${best[$type hex]}")x," \
    "correct_reading $(ratio "${best[$type correct_reading]}" "${best[$type hex]}")x" \
    "the time of hex (${best[$type hex]} ms)"
done
if [[ -n $reference ]]; then
  echo "against $reference (time of this build / time of that one):"
  for type in double float extended; do
    for field in hex decimal binary; do
      printf '  %-8s %-8s %5d ms against %5d ms: %s\n' "$type" "$field" "${best[$type $field]}" \
        "${best["reference $type $field"]}" \
        "$(ratio "${best[$type $field]}" "${best["reference $type $field"]}")"
    done
  done
fi
