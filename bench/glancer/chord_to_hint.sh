#!/usr/bin/env bash
# Chord to hint window: the real Glancer in a copy of the program's directory (its
# dicts/ linked) under Xvfb with trayer; 20 times xclip puts a word on the clipboard,
# and with xev focused waitmap presses Ctrl+C+C through XTEST and times the second C
# press to the hint window mapped. Also the start-up: process start to the look-up
# command's event existing (all windows made, settings applied).
#
# Usage: bench/glancer/chord_to_hint.sh [BIN [WAITMAP]]
#   BIN: build/bin, after scripts/dicts.sh; WAITMAP: build/bench/waitmap
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
waitmap=$(realpath "${2:-build/bench/waitmap}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/tmp" "$work/run"
for f in "$bin"/*; do [ -f "$f" ] && [ "$(basename "$f")" != Glancer.ini ] && cp "$f" "$work/"; done
ln -s "$bin/dicts" "$work/dicts"
# shellcheck disable=SC2016
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  set -eu
  work=$1 waitmap=$2
  export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/run
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 &
  xev -name bench-key-target > /dev/null &
  win=$(timeout 10 xdotool search --sync --name "^bench-key-target$" | head -1)
  t0=$(date +%s%N)
  "$work/Glancer" > /dev/null 2>&1 &
  pid=$!
  until [ -p "$work/run/MFGlancerLookUp" ]; do sleep 0.005; done
  echo "start-up to ready: $(( ($(date +%s%N) - t0) / 1000000 )) ms"
  sleep 2
  times=()
  for w in house water went dictionaries light stone mice green walking read bread children \
           table river ran better cloud fire books night; do
    printf %s "$w" | xclip -selection clipboard
    xdotool windowfocus --sync "$win"
    ms=$("$waitmap" --chord Glancer Control_L c) || { echo "$w: not shown"; continue; }
    times+=("${ms%.*}")
    xdotool key Escape
    for _ in $(seq 50); do xdotool search --onlyvisible --name "^Glancer$" > /dev/null 2>&1 || break; sleep 0.05; done
  done
  sorted=$(printf "%s\n" "${times[@]}" | sort -n)
  n=${#times[@]}
  echo "chord to hint window mapped: median $(echo "$sorted" | sed -n "$(( n / 2 + 1 ))p") ms of $n (min $(echo "$sorted" | head -1), max $(echo "$sorted" | tail -1))"
  kill "$pid"; wait "$pid" || true
  kill %1 %2 2>/dev/null || true
' bench "$work" "$waitmap"
