#!/usr/bin/env bash
# idxc on a generated XDXF dictionary of 1,000,000 articles (bench/idxc/gen-xdxf.py,
# written to a temporary folder, never kept) with full-text entries: wall time, CPU
# time and peak memory of each run, and the best. Targets: under 10 s, under 500 MB.
#
# Usage: bench/idxc/compile-xdxf.sh [BIN] [RUNS] [ARTICLES]   (defaults: build/bin, 3, 1000000)
set -eu
cd "$(dirname "$0")/../.."
bin=${1:-build/bin}
runs=${2:-3}
articles=${3:-1000000}
[ -x "$bin/idxc" ] || { echo "no $bin/idxc: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/idxc/gen-xdxf.py "$articles" "$work/gen.xdxf"
echo "idxc gen.xdxf ($articles articles, $(stat -c %s "$work/gen.xdxf") bytes) -o gen.idx" \
  "(full text on), $runs runs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
best_wall=
best_mem=
for i in $(seq "$runs"); do
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$bin/idxc" -q "$work/gen.xdxf" -o "$work/gen.idx"
  read -r wall user sys kb < "$work/time"
  printf '  run %d: %6.2f s wall, %6.2f s user, %5.2f s system, %4d MB peak, %d bytes written\n' \
    "$i" "$wall" "$user" "$sys" $((kb / 1024)) "$(stat -c %s "$work/gen.idx")"
  if [ -z "$best_wall" ] || awk "BEGIN{exit !($wall < $best_wall)}"; then best_wall=$wall; fi
  if [ -z "$best_mem" ] || [ "$kb" -lt "$best_mem" ]; then best_mem=$kb; fi
done
printf 'best: %.2f s (target under 10 s), %d MB peak (target under 500 MB)\n' "$best_wall" \
  $((best_mem / 1024))
