#!/usr/bin/env bash
# idxc on a generated MDict dictionary (.mdx, version 2.0, zlib blocks) of COUNT
# articles under distinct keys, each with a reference: wall time, CPU time and peak
# memory of each run, with full-text entries and without them, and the best; and the
# MDict reader alone (mdict_read, in the build's bench/ folder beside bin/).
# Targets: under 10 s and under 500 MB.
#
# The dictionary is written by the test writer's program (mdict_fixtures --generate)
# into a temporary folder, removed at the end.
#
# Usage: bench/idxc/compile-mdict.sh [BIN] [RUNS] [COUNT]   (defaults: build/bin, 3, 1000000)
set -eu
cd "$(dirname "$0")/../.."
bin=${1:-build/bin}
runs=${2:-3}
count=${3:-1000000}

for p in idxc mdict_fixtures; do
  [ -x "$bin/$p" ] || { echo "no $bin/$p: build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/mdict_fixtures" --generate "$count" "$work/gen.mdx"
echo "generated $count articles: $(stat -c %s "$work/gen.mdx") bytes"
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
reader="$bin/../bench/mdict_read"
if [ -x "$reader" ]; then
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$reader" "$work/gen.mdx"
  read -r wall user sys kb < "$work/time"
  printf 'the reader alone: %.2f s wall, %.2f s user, %.2f s system, %d MB peak\n' \
    "$wall" "$user" "$sys" $((kb / 1024))
fi
for mode in fulltext no-fulltext; do
  opts=()
  [ "$mode" = no-fulltext ] && opts=(--no-fulltext)
  echo "idxc gen.mdx -o gen.idx ${opts[*]:-(full text on)}, $runs runs"
  best_wall=
  best_mem=
  for i in $(seq "$runs"); do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
      "$bin/idxc" -q "${opts[@]}" "$work/gen.mdx" -o "$work/gen.idx" 2>/dev/null
    read -r wall user sys kb < "$work/time"
    printf '  run %d: %6.2f s wall, %6.2f s user, %5.2f s system, %4d MB peak, %d bytes written\n' \
      "$i" "$wall" "$user" "$sys" $((kb / 1024)) "$(stat -c %s "$work/gen.idx")"
    if [ -z "$best_wall" ] || awk "BEGIN{exit !($wall < $best_wall)}"; then best_wall=$wall; fi
    if [ -z "$best_mem" ] || [ "$kb" -lt "$best_mem" ]; then best_mem=$kb; fi
  done
  printf '  best: %.2f s (target under 10 s), %d MB peak (target under 500 MB)\n' "$best_wall" \
    $((best_mem / 1024))
done
