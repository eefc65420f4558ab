#!/usr/bin/env bash
# How the real Lexaro ends, under Xvfb, each run in a fresh copy of the program's
# directory with a temporary directory of its own:
#   1. SIGTERM with a card open: saved as by the close box (key history, LastKey, the
#      card in a WINDOW section) and the card's record files gone;
#   2. SIGTERM while the start-up's "Error" box (missing set file) is open: the program
#      ends at once and saves;
#   3. File > Exit with cards restored from the last run: no card recorded, none
#      reopened at the next start;
#   4. a dictionary of the set that cannot be opened: Enter in the "Error" box keeps it
#      in the set;
#   5. SIGKILL with a card open leaves its record file, which the next start removes.
#
# Usage: tests/e2e/lexaro_end_e2e.sh BIN   (BIN: build/bin)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'apple\tA round fruit.\napricot\tA stone fruit.\nbanana\tA long yellow fruit.\n' > "$work/fruit.txt"
"$bin/idxc" -q -f tab --case-sensitive "$work/fruit.txt" -o "$work/fruit.idx"

# program NAME: a program directory with the fruit dictionary, and its TMPDIR.
program() {
  mkdir -p "$work/$1/tmp"
  cp "$bin"/Lexaro "$bin"/*.so "$work/$1"/
  cp "$bin"/*.lang "$work/$1"/ 2>/dev/null || true
  cp "$work/fruit.idx" "$work/$1"/
}
set_file() {
  local out="$work/$1/LexaroDicts.ini"
  : > "$out"
  shift
  for d in "$@"; do printf '[DICTIONARY]\r\nDictFile=%s\r\nActive=1\r\n\r\n' "$d" >> "$out"; done
}

program term
set_file term fruit.idx
program missingset
program exit
set_file exit fruit.idx
{
  printf '[SYSTEM]\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n'
  printf '[VIEW]\r\nToolBar=1\r\nDictBar=1\r\n\r\n[DICT SET]\r\nDictSetFile=LexaroDicts.ini\r\n\r\n'
  printf '[KEYLIST]\r\nFulltextSearch=0\r\n\r\n'
  printf '[WINDOW]\r\nKey=apple\r\nLeft=100\r\nTop=100\r\nRight=500\r\nBottom=450\r\nPermanent=1\r\n\r\n'
} > "$work/exit/Lexaro.ini"
program keep
set_file keep "$work/keep/gone.idx" fruit.idx
program killed
set_file killed fruit.idx

fail() {
  echo "lexaro end e2e: $*" >&2
  for f in "$work"/*/Lexaro.ini; do [ -f "$f" ] && sed "s|^|  $f: |" "$f" >&2; done
  exit 1
}

# shellcheck disable=SC2016
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -eu
  work=$1; here=$2
  cd /
  start() {  # start NAME: Lexaro of that directory, its pid in $pid
    TMPDIR="$work/$1/tmp" "$work/$1/Lexaro" > "$work/$1/out.txt" 2>&1 &
    pid=$!
  }
  window() {  # window TITLE: the visible window of that title, waited for
    timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1
  }
  ends() {  # ends SECONDS: the program ends within that time
    for _ in $(seq $(($1 * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"
      echo "Lexaro was still running after $1 s" >&2
      return 1
    fi
    wait "$pid" || { echo "Lexaro ended with status $?" >&2; return 1; }
  }

  # 1. SIGTERM with a card open.
  start term
  main=$(window "Mossfox Shell")
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool type --delay 60 "ap"
  sleep 0.5
  xdotool key Down
  sleep 0.2
  xdotool key Return
  window apricot > /dev/null
  sleep 1
  ls "$work"/term/tmp/vlr*.tmp > /dev/null 2>&1 || { echo "the card wrote no record file" >&2; exit 1; }
  kill -TERM "$pid"
  ends 10

  # 2. SIGTERM while the missing set file is reported.
  start missingset
  window Error > /dev/null
  kill -TERM "$pid"
  ends 5

  # 3. File > Exit with a restored card; the next start opens none.
  start exit
  window apple > /dev/null
  main=$(window "Mossfox Shell")
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool key alt+f
  sleep 0.7
  for _ in 1 2 3 4 5; do xdotool key Down; sleep 0.3; done  # past the dictionary and set items to Exit
  xdotool key Return
  ends 10
  start exit
  main=$(window "Mossfox Shell")
  sleep 1.5
  if xdotool search --onlyvisible --name "^apple\$" > /dev/null; then
    echo "a card came back after File > Exit" >&2
    kill "$pid"
    exit 1
  fi
  python3 "$here/closewindow.py" "$main"
  ends 10

  # 4. Enter in the box on a dictionary that cannot be opened keeps it.
  start keep
  box=$(window Error)
  xdotool windowfocus --sync "$box"
  sleep 0.3
  xdotool key Return
  main=$(window "Mossfox Shell")
  python3 "$here/closewindow.py" "$main"
  ends 10

  # 5. SIGKILL with a card open; the next start removes what it left.
  start killed
  main=$(window "Mossfox Shell")
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool type --delay 60 "ban"
  sleep 0.5
  xdotool key Down Return
  window banana > /dev/null
  sleep 1
  kill -KILL "$pid"
  wait "$pid" || true
  left=$(ls "$work"/killed/tmp/vlr*.tmp 2>/dev/null) || { echo "SIGKILL: no record file left to test with" >&2; exit 1; }
  touch -d "1 minute ago" $left  # older than a file a program is still making
  start killed
  main=$(window "Mossfox Shell")
  for f in $left; do
    if [ -e "$f" ]; then echo "SIGKILL: the next start left $f" >&2; kill "$pid"; exit 1; fi
  done
  python3 "$here/closewindow.py" "$main"
  ends 10
' e2e "$work" "$here" || fail "the run failed: $(cat "$work"/*/out.txt 2>/dev/null)"

# section FILE NAME ITEM VALUE: an occurrence of [NAME] has ITEM=VALUE.
section() {
  awk -v s="[$2]" -v line="$3=$4"$'\r' '$0 == s"\r" {w=1; next} /^\[/ {w=0} w && $0 == line {found=1}
    END {exit !found}' "$1"
}

ini=$work/term/Lexaro.ini
[ -f "$ini" ] || fail "SIGTERM: no Lexaro.ini written"
grep -q $'^LastKey=apricot\r$' "$ini" || fail "SIGTERM: LastKey is not apricot"
section "$ini" "KEY HISTORY" Key apricot || fail "SIGTERM: apricot is not in the key history"
section "$ini" WINDOW Key apricot || fail "SIGTERM: the open card was not recorded"
[ -f "$work/term/LexaroDicts.ini" ] || fail "SIGTERM: the set file is gone"
if ls "$work"/term/tmp/vlr*.tmp > /dev/null 2>&1; then fail "SIGTERM: record files left behind"; fi

ini=$work/missingset/Lexaro.ini
[ -f "$ini" ] || fail "SIGTERM in the Error box: no Lexaro.ini written"
grep -q $'^LastExit=Success\r$' "$ini" || fail "SIGTERM in the Error box: no LastExit=Success"
[ -f "$work/missingset/LexaroDicts.ini" ] || fail "SIGTERM in the Error box: no set file written"

ini=$work/exit/Lexaro.ini
if grep -q '^\[WINDOW\]' "$ini"; then fail "File > Exit: a WINDOW section was written"; fi
grep -q $'^LastExit=Success\r$' "$ini" || fail "File > Exit: settings not saved"

grep -q "^DictFile=$work/keep/gone.idx"$'\r$' "$work/keep/LexaroDicts.ini" ||
  fail "Enter in the Error box took the dictionary out of the set"
echo "lexaro end e2e: passed"
