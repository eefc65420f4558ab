#!/usr/bin/env bash
# The real Glancer ended by a signal while one of its start-up boxes is open, under
# Xvfb: SIGTERM must end it within a few seconds as Exit does (Glancer.ini and the set
# written, its record files gone), and nothing is lost. Then Enter on the box for a
# dictionary that could not be opened keeps it in the set.
#
# Usage: tests/e2e/glancer_signals_e2e.sh BIN   (BIN: build/bin)
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "glancer signals e2e: $*" >&2
  for f in "$work"/*/glancer.out; do [ -f "$f" ] && sed 's/^/  glancer: /' "$f" >&2; done
  exit 1
}

# A copy of the program's directory in $work/$1, with its own TMPDIR and events.
install() {
  local dir=$work/$1
  mkdir -p "$dir"
  mkdir -m 700 "$dir/tmp" "$dir/run"
  for f in "$bin"/*; do
    [ -f "$f" ] || continue
    case $f in *.ini) continue ;; esac
    cp "$f" "$dir/"
  done
}

install first
install missing
install enter
for d in missing enter; do
  printf 'apple\tA round fruit.\n' > "$work/$d/fruit.txt"
  "$bin/idxc" -q -f tab "$work/$d/fruit.txt" -o "$work/$d/fruit.idx"
  printf '[DICTIONARY]\r\nDictFile=fruit.idx\r\nActive=1\r\n\r\n[DICTIONARY]\r\nDictFile=gone.idx\r\nActive=1\r\n\r\n' \
    > "$work/$d/GlancerDicts.ini"
  printf '[DICT]\r\nDictSetFile=GlancerDicts.ini\r\n[KEYLIST]\r\nLastKey=apple\r\n' > "$work/$d/Glancer.ini"
done

# shellcheck disable=SC2016
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -eu
  work=$1
  cd /
  start() {
    export TMPDIR=$work/$1/tmp XDG_RUNTIME_DIR=$work/$1/run
    "$work/$1/Glancer" > "$work/$1/glancer.out" 2>&1 &
    pid=$!
    box=$(timeout 20 xdotool search --sync --onlyvisible --name "^Error$" | head -1) ||
      { echo "$1: no box captioned Error" >&2; kill -KILL "$pid"; exit 1; }
  }
  ends_within() {  # seconds
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || { wait "$1" || true; return 0; }; sleep 0.1; done
    kill -KILL "$1"; return 1
  }

  # The first start: "Dictionary set file doesn'"'"'t exist", then SIGTERM.
  start first
  kill -TERM "$pid"
  ends_within "$pid" 5 || { echo "first: still running 5 s after SIGTERM with its box open" >&2; exit 1; }

  # A dictionary that cannot be opened: its box open, SIGTERM.
  start missing
  kill -TERM "$pid"
  ends_within "$pid" 5 || { echo "missing: still running 5 s after SIGTERM with its box open" >&2; exit 1; }

  # Enter on that box keeps the dictionary; SIGTERM later ends the running Glancer.
  start enter
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^Error$" > /dev/null 2>&1 || break; sleep 0.1; done
  if xdotool search --onlyvisible --name "^Error$" > /dev/null 2>&1; then
    echo "enter: the box stayed open" >&2; kill -KILL "$pid"; exit 1
  fi
  sleep 0.5
  kill -0 "$pid" || { echo "enter: Glancer ended after Enter" >&2; exit 1; }
  kill -TERM "$pid"
  ends_within "$pid" 5 || { echo "enter: still running 5 s after SIGTERM" >&2; exit 1; }
' e2e "$work" || fail "the run failed"

for d in first missing enter; do
  ini=$work/$d/Glancer.ini
  [ -f "$ini" ] || fail "$d: no Glancer.ini written"
  grep -q $'^LastExit=Success\r$' "$ini" || fail "$d: no LastExit=Success in Glancer.ini"
  [ -f "$work/$d/GlancerDicts.ini" ] || fail "$d: no set file written"
  ls "$work/$d"/tmp/vlr*.tmp > /dev/null 2>&1 && fail "$d: record files left behind"
done
for d in missing enter; do
  grep -q $'^LastKey=apple\r$' "$work/$d/Glancer.ini" || fail "$d: the last word is lost"
  grep -q $'^DictFile='"$work/$d"$'/fruit.idx\r$' "$work/$d/GlancerDicts.ini" || fail "$d: the set lost fruit.idx"
  grep -q $'^DictFile='"$work/$d"$'/gone.idx\r$' "$work/$d/GlancerDicts.ini" ||
    fail "$d: the dictionary that could not be opened left the set"
done
echo "glancer signals e2e: passed"
