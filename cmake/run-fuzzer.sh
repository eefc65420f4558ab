#!/usr/bin/env bash
# run-fuzzer.sh FUZZER regress WORKDIR [REGRESS_DIR]   replays every kept input once
# run-fuzzer.sh FUZZER SECONDS WORKDIR [SEED_DIR]       fuzzes for SECONDS; a finding fails
set -eu
fuzzer=$1 mode=$2 work=$3 extra=${4:-}
mkdir -p "$work/corpus" "$work/artifacts"
if [ "$mode" = regress ]; then
  kept=()
  if [ -n "$extra" ] && [ -d "$extra" ]; then
    while IFS= read -r -d '' f; do kept+=("$f"); done \
      < <(find "$extra" -maxdepth 1 -type f ! -name '.*' -print0 | sort -z)
  fi
  if [ ${#kept[@]} -eq 0 ]; then
    echo "no kept inputs to replay"; exit 0
  fi
  exec "$fuzzer" "${kept[@]}"
fi
seeds=()
[ -n "$extra" ] && [ -d "$extra" ] && seeds+=("$extra")
exec "$fuzzer" -max_total_time="$mode" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}"
