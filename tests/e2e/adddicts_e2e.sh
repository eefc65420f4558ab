#!/usr/bin/env bash
# The real Lexaro in a copy of the program's directory under Xvfb adds a large
# tab-separated dictionary through "Add dictionary ..." (Insert, then the path typed
# into the file dialog): the progress window shows, the index lands in dicts/ and its
# keys in the key list. A second add of another large file is cancelled with Escape:
# neither its index nor a temporary file is left.
#
# Usage: tests/e2e/adddicts_e2e.sh BIN [SHOTS]   (BIN: build/bin; SHOTS: a folder for
# screenshots of the progress window and of the result)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
shots=${2:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(cd "$shots" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$bin"/Lexaro "$bin"/*.so "$work"/
cp "$bin"/*.lang "$work"/ 2>/dev/null || true
mkdir "$work/src"
# An empty set, so that the start shows no box.
printf '[SET]\r\n' > "$work/LexaroDicts.ini"
awk 'BEGIN { for (i = 0; i < 1500000; i++) printf "zebra%07d\tthe article of zebra number %d, striped\n", i, i }' \
  > "$work/src/zebras.txt"
awk 'BEGIN { for (i = 0; i < 1500000; i++) printf "yak%07d\tthe article of yak number %d\n", i, i }' \
  > "$work/src/yaks.txt"

fail() {
  echo "adddicts e2e: $*" >&2
  exit 1
}

# shellcheck disable=SC2016
xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
  set -eu
  work=$1; here=$2; shots=$3
  cd /
  "$work/Lexaro" > "$work/lexaro.out" 2>&1 &
  pid=$!
  shot() { [ -z "$shots" ] || import -window root "$shots/$1"; }
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "^Mossfox Shell$" | head -1)
  add() {
    xdotool windowfocus --sync "$main"
    xdotool key Insert
    timeout 20 xdotool search --sync --onlyvisible --name "Add dictionary" > /dev/null
    sleep 0.5
    xdotool type --delay 20 "$1"
    xdotool key Return
    timeout 20 xdotool search --sync --onlyvisible --name "^Adding dictionaries$" | head -1
  }
  progress=$(add "$work/src/zebras.txt")
  sleep 1.5
  shot progress.png
  for _ in $(seq 600); do xdotool search --onlyvisible --name "^Adding dictionaries$" > /dev/null || break; sleep 0.1; done
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool type --delay 60 "zebra00001"
  sleep 1
  shot result.png
  add "$work/src/yaks.txt" > /dev/null
  sleep 0.5
  # Escape to the progress window shown now, again until none is: a slow start (under the
  # sanitizers) may show it anew between the search and the key.
  for _ in $(seq 50); do
    progress=$(xdotool search --onlyvisible --name "^Adding dictionaries$" | head -1 || true)
    [ -n "$progress" ] || break
    xdotool windowfocus --sync "$progress" 2> /dev/null || true
    xdotool key --window "$progress" Escape 2> /dev/null || true
    sleep 0.2
  done
  for _ in $(seq 300); do xdotool search --onlyvisible --name "^Adding dictionaries$" > /dev/null || break; sleep 0.1; done
  python3 "$here/closewindow.py" "$main"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "Lexaro did not end" >&2; exit 1; fi
  wait "$pid"
' e2e "$work" "$here" "$shots" || fail "the run failed: $(cat "$work/lexaro.out" 2>/dev/null)"

[ -f "$work/dicts/zebras.idx" ] || fail "no index compiled: $(ls "$work/dicts" 2>&1)"
left=$(ls -A "$work/dicts" | grep -v '^zebras\.idx$' || true)
[ -z "$left" ] || fail "the cancelled compile left: $left"
grep -q "^DictFile=$work/dicts/zebras.idx"$'\r$' "$work/LexaroDicts.ini" ||
  fail "the set does not list the compiled index"
grep -q "yaks" "$work/LexaroDicts.ini" && fail "the cancelled dictionary is in the set"
grep -q "^LastKey=zebra00001"$'\r$' "$work/Lexaro.ini" || fail "the query line did not end on zebra00001"
echo "adddicts e2e: passed"
