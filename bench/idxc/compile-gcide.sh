#!/usr/bin/env bash
# idxc on gcide (Debian's dict-gcide: about 40 MB of text, 177,000 headwords) with
# full-text entries: wall time, CPU time and peak memory of each run, and the best.
# Targets: under 10 s and under 1 GB.
#
# Usage: bench/idxc/compile-gcide.sh [BIN] [RUNS]   (defaults: build/bin, 3)
set -eu
cd "$(dirname "$0")/../.."
bin=${1:-build/bin}
runs=${2:-3}
src=/usr/share/dictd/gcide.index

scripts/deps.sh bench >/dev/null
[ -x "$bin/idxc" ] || { echo "no $bin/idxc: build first" >&2; exit 1; }
[ -f "$src" ] || { echo "no $src: install dict-gcide" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "idxc $src -o gcide.idx (full text on), $runs runs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
best_wall=
best_mem=
for i in $(seq "$runs"); do
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$bin/idxc" -q "$src" -o "$work/gcide.idx" 2>/dev/null
  read -r wall user sys kb < "$work/time"
  printf '  run %d: %6.2f s wall, %6.2f s user, %5.2f s system, %4d MB peak, %d bytes written\n' \
    "$i" "$wall" "$user" "$sys" $((kb / 1024)) "$(stat -c %s "$work/gcide.idx")"
  if [ -z "$best_wall" ] || awk "BEGIN{exit !($wall < $best_wall)}"; then best_wall=$wall; fi
  if [ -z "$best_mem" ] || [ "$kb" -lt "$best_mem" ]; then best_mem=$kb; fi
done
printf 'best: %.2f s (target under 10 s), %d MB peak (target under 1024 MB)\n' "$best_wall" \
  $((best_mem / 1024))
