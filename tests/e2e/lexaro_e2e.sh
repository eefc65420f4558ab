#!/usr/bin/env bash
# The real Lexaro in a copy of the program's directory under Xvfb: type a prefix with
# xdotool, walk down the key list, open the card with Enter, close the main window by
# its close box, and read the settings and dictionary set files it wrote.
#
# Usage: tests/e2e/lexaro_e2e.sh BIN   (BIN: build/bin)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$bin"/Lexaro "$bin"/*.so "$work"/
cp "$bin"/*.lang "$work"/ 2>/dev/null || true
printf 'apple\tA round fruit.\napricot\tA stone fruit.\nbanana\tA long yellow fruit.\n' > "$work/fruit.txt"
"$bin/idxc" -q -f tab --case-sensitive "$work/fruit.txt" -o "$work/fruit.idx"
printf '[DICTIONARY]\r\nDictFile=fruit.idx\r\nActive=1\r\n\r\n' > "$work/LexaroDicts.ini"

fail() {
  echo "lexaro e2e: $*" >&2
  [ -f "$work/Lexaro.ini" ] && sed 's/^/  Lexaro.ini: /' "$work/Lexaro.ini" >&2
  exit 1
}

# shellcheck disable=SC2016
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -eu
  work=$1; here=$2
  cd /
  "$work/Lexaro" > "$work/lexaro.out" 2>&1 &
  pid=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "^Mossfox Shell$" | head -1)
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool type --delay 60 "ap"
  sleep 0.5
  xdotool key Down
  sleep 0.2
  xdotool key Return
  timeout 20 xdotool search --sync --onlyvisible --name "^apricot$" > /dev/null
  python3 "$here/closewindow.py" "$main"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "Lexaro did not end" >&2; exit 1; fi
  wait "$pid"
' e2e "$work" "$here" || fail "the run failed: $(cat "$work/lexaro.out" 2>/dev/null)"

ini=$work/Lexaro.ini
set=$work/LexaroDicts.ini
[ -f "$ini" ] || fail "no Lexaro.ini written"
grep -q $'^LastKey=apricot\r$' "$ini" || fail "the query line did not end on apricot"
grep -q $'^LastExit=Success\r$' "$ini" || fail "no LastExit=Success"
awk '/^\[KEY HISTORY\]/{h=1;next} /^\[/{h=0} h && /^Key=apricot\r$/{found=1} END{exit !found}' "$ini" ||
  fail "apricot is not in the key history"
awk '/^\[WINDOW\]/{w=1;next} /^\[/{w=0} w && /^Key=apricot\r$/{found=1} END{exit !found}' "$ini" ||
  fail "the open card was not recorded by the close box"
grep -q $'^DictFile='"$work"$'/fruit.idx\r$' "$set" || fail "the set file does not list fruit.idx by its full path"
grep -q $'^Active=1\r$' "$set" || fail "the set file lost the activity"
grep -q "^LocaleID=" "$ini" || fail "the language was not recorded"
echo "lexaro e2e: passed"
