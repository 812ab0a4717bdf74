#!/usr/bin/env bash
# Start-up time (process start to the first frame showing 7) and peak memory
# of the program against a bare Qt window of the same size, on Qt's offscreen
# platform and under Xvfb. Run by hand after a build:
#   ui/bench/startup.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
probe="$build/ui/bench/duvrel_startup_probe"
bare="$build/ui/bench/bare_window"
for exe in "$probe" "$bare"; do
  [ -x "$exe" ] || { echo "missing $exe: build first" >&2; exit 1; }
done

# One run: prints "<ms to first frame> <max RSS in KiB>".
measure() {
  local out rss start frame
  out=$(mktemp) rss=$(mktemp)
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$rss" "$@" --probe >"$out" 2>/dev/null
  frame=$(tail -1 "$out")
  echo "$(( (frame - start) / 1000 )) $(cat "$rss")" | awk '{printf "%.2f %d\n", $1 / 1000, $2}'
  rm -f "$out" "$rss"
}

# Alternates the two programs so that both see the same machine load.
series() {
  local i
  for ((i = 0; i < runs; i++)); do
    echo "duvrel $(measure "$probe")"
    echo "bare $(measure "$bare")"
  done | awk '
    { t[$1] += $2; m[$1] += $3; n[$1]++; if (!($1 in tmin) || $2 < tmin[$1]) tmin[$1] = $2 }
    END {
      for (k in n) printf "  %-7s time mean %7.2f ms  min %7.2f ms  max RSS mean %7.0f KiB\n", k, t[k] / n[k], tmin[k], m[k] / n[k]
      printf "  ratio   time %.3f (min %.3f)  memory %.3f\n", (t["duvrel"] / n["duvrel"]) / (t["bare"] / n["bare"]), tmin["duvrel"] / tmin["bare"], (m["duvrel"] / n["duvrel"]) / (m["bare"] / n["bare"])
    }'
}

if [ -z "${DUVREL_BENCH_INNER:-}" ]; then
  echo "offscreen, $runs runs each:"
  QT_QPA_PLATFORM=offscreen series
  echo "Xvfb, $runs runs each:"
  DUVREL_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
else
  QT_QPA_PLATFORM=xcb series
fi
