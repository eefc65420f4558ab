#!/usr/bin/env bash
# The real Glancer in a copy of the program's directory under Xvfb with trayer as the
# tray host: xclip puts a word on the clipboard, xdotool presses the chord in another
# X client (xev), and the hint window must map and the record file of that word be
# written; a single Ctrl+C must show nothing. Then `Glancer --lookup-clipboard` does
# the same without a chord, and SIGTERM ends Glancer with its files saved and its
# record files gone.
#
# Usage: tests/e2e/glancer_e2e.sh BIN   (BIN: build/bin)
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/tmp" "$work/run"

for f in "$bin"/*; do
  [ -f "$f" ] || continue
  case $f in *.ini) continue ;; esac
  cp "$f" "$work/"
done
printf 'apple\tA round fruit.\napricot\tA stone fruit.\nbanana\tA long yellow fruit.\n' > "$work/fruit.txt"
"$bin/idxc" -q -f tab --case-sensitive "$work/fruit.txt" -o "$work/fruit.idx"
printf '[DICTIONARY]\r\nDictFile=fruit.idx\r\nActive=1\r\n\r\n' > "$work/GlancerDicts.ini"

fail() {
  echo "glancer e2e: $*" >&2
  [ -f "$work/glancer.out" ] && sed 's/^/  glancer: /' "$work/glancer.out" >&2
  exit 1
}

# shellcheck disable=SC2016
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -eu
  work=$1
  export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/run
  cd /
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 &
  tray=$!
  xev -name glancer-key-target > /dev/null &
  target=$!
  "$work/Glancer" > "$work/glancer.out" 2>&1 &
  pid=$!
  win=$(timeout 10 xdotool search --sync --name "^glancer-key-target$" | head -1)
  # Glancer is up once its hook watches the keys: wait for its events.
  for _ in $(seq 100); do [ -p "$work/run/MFGlancerLookUp" ] && break; sleep 0.1; done
  sleep 0.5
  hint_shown() { xdotool search --onlyvisible --name "^Glancer$" > /dev/null 2>&1; }
  records() { grep -l "<title>$1</title>" "$work"/tmp/vlr*.tmp 2>/dev/null | wc -l; }

  printf apricot | xclip -selection clipboard
  xdotool windowfocus --sync "$win" key ctrl+c
  sleep 1.5
  if hint_shown; then echo "a single Ctrl+C showed the hint window" >&2; exit 1; fi
  [ "$(records apricot)" -eq 0 ] || { echo "a single Ctrl+C wrote a record file" >&2; exit 1; }

  xdotool windowfocus --sync "$win" key --delay 80 ctrl+c ctrl+c
  timeout 10 xdotool search --sync --onlyvisible --name "^Glancer$" > /dev/null ||
    { echo "Ctrl+C+C did not show the hint window" >&2; exit 1; }
  [ "$(records apricot)" -ge 1 ] || { echo "no record file of apricot" >&2; exit 1; }
  grep -q "A stone fruit." "$work"/tmp/vlr*.tmp || { echo "the record file lacks the article" >&2; exit 1; }

  xdotool key Escape
  for _ in $(seq 50); do hint_shown || break; sleep 0.1; done
  printf banana | xclip -selection clipboard
  "$work/Glancer" --lookup-clipboard
  for _ in $(seq 100); do [ "$(records banana)" -ge 1 ] && break; sleep 0.1; done
  [ "$(records banana)" -ge 1 ] || { echo "--lookup-clipboard wrote no record file" >&2; exit 1; }

  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "Glancer did not end" >&2; exit 1; fi
  wait "$pid" || true
  kill "$target" "$tray" 2>/dev/null || true
' e2e "$work" || fail "the run failed"

ls "$work"/tmp/vlr*.tmp > /dev/null 2>&1 && fail "record files left behind"
grep -q $'^LastExit=Success\r$' "$work/Glancer.ini" || fail "no LastExit=Success in Glancer.ini"
grep -q $'^LastKey=banana\r$' "$work/Glancer.ini" || fail "the last word is not banana"
grep -q $'^DictFile='"$work"$'/fruit.idx\r$' "$work/GlancerDicts.ini" || fail "the set file lost fruit.idx"
echo "glancer e2e: passed"
