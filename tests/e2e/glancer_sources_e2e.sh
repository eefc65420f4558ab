#!/usr/bin/env bash
# Ctrl+C+C over text selected in real applications, through the real Glancer under
# Xvfb: a Qt line edit, a GTK 3 entry and a Tk entry (each copies on the first Ctrl+C,
# and the owner refuses a request older than its copy), three words in a row in each;
# an application that ignores Ctrl+C while another client (xclip) owns the clipboard;
# a word selected in an xterm, where Ctrl+C copies nothing and the primary selection
# is looked up. Each chord must write the record file of its own word.
#
# Usage: tests/e2e/glancer_sources_e2e.sh BIN LINEEDIT   (BIN: build/bin; LINEEDIT: the
# Qt source program)
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
lineedit=$(realpath "${2:-build/tests/e2e_lineedit}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/tmp" "$work/run"

for f in "$bin"/*; do
  [ -f "$f" ] || continue
  case $f in *.ini) continue ;; esac
  cp "$f" "$work/"
done
words="apple apricot banana cherry grape lemon lime mango melon peach pear plum kiwi"
for w in $words; do printf '%s\tA fruit called %s.\n' "$w" "$w"; done > "$work/fruit.txt"
"$bin/idxc" -q -f tab --case-sensitive "$work/fruit.txt" -o "$work/fruit.idx"
printf '[DICTIONARY]\r\nDictFile=fruit.idx\r\nActive=1\r\n\r\n' > "$work/GlancerDicts.ini"

# shellcheck disable=SC2016
xvfb-run -a -s '-noreset -screen 0 1024x768x24' bash -c '
  set -eu
  work=$1 lineedit=$2 here=$3
  export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
  cd /
  pids=()
  cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
  trap cleanup EXIT
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 &
  pids+=($!)
  "$work/Glancer" > "$work/glancer.out" 2>&1 &
  glancer=$!
  pids+=($glancer)
  for _ in $(seq 100); do [ -p "$work/run/MFGlancerLookUp" ] && break; sleep 0.1; done

  records() { grep -l "<title>$1</title>" "$work"/tmp/vlr*.tmp 2>/dev/null | wc -l; }
  window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
  hide_hint() {
    local h
    h=$(xdotool search --onlyvisible --name "^Glancer\$" 2>/dev/null | head -1) || true
    [ -n "$h" ] || return 0
    xdotool windowfocus --sync "$h" key Escape
    for _ in $(seq 50); do xdotool search --onlyvisible --name "^Glancer\$" > /dev/null 2>&1 || return 0; sleep 0.1; done
    echo "the hint window did not hide" >&2
    exit 1
  }
  chord() {  # the source window, the word; the word is selected already
    local before
    before=$(records "$2")
    xdotool windowfocus --sync "$1"
    sleep 0.2
    xdotool key --delay 80 ctrl+c ctrl+c
    for _ in $(seq 100); do [ "$(records "$2")" -gt "$before" ] && break; sleep 0.1; done
    [ "$(records "$2")" -gt "$before" ] || { echo "$3: Ctrl+C+C over \"$2\" looked nothing up" >&2; exit 1; }
    timeout 10 xdotool search --sync --onlyvisible --name "^Glancer\$" > /dev/null ||
      { echo "$3: Ctrl+C+C over \"$2\" showed no hint window" >&2; exit 1; }
    hide_hint
  }
  # Types word into the entry of win and selects it with the toolkit"s select-all key.
  select_typed() {
    xdotool windowfocus --sync "$1" key "$3" type "$2"
    xdotool key "$3"
    sleep 0.2
  }
  source_app() {  # name, select-all key, command...
    local name=$1 key=$2
    shift 2
    "$@" &
    pids+=($!)
    local win
    win=$(window "$name")
    sleep 0.5
    for w in "${words_left[@]:0:3}"; do
      select_typed "$win" "$w" "$key"
      chord "$win" "$w" "$name"
    done
    words_left=("${words_left[@]:3}")
  }
  words_left=(apple apricot banana cherry grape lemon lime melon peach)
  source_app qt-source ctrl+a "$lineedit" qt-source
  source_app gtk-source ctrl+a /usr/bin/python3 "$here/entry.py" gtk gtk-source
  source_app tk-source ctrl+slash /usr/bin/python3 "$here/entry.py" tk tk-source

  # Ctrl+C does nothing in xev: the clipboard that xclip holds is looked up.
  xev -name ignores-copy > /dev/null &
  pids+=($!)
  printf kiwi | xclip -selection clipboard
  chord "$(window ignores-copy)" kiwi ignores-copy

  # In a terminal Ctrl+C copies nothing: the word selected there is looked up.
  xterm -geometry 30x4+0+0 -title xterm-source -e sh -c "echo mango; trap \"\" INT; while :; do sleep 1; done" &
  pids+=($!)
  term=$(window xterm-source)
  sleep 0.5
  xdotool mousemove --window "$term" 14 9 click --repeat 2 --delay 80 1
  sleep 0.3
  chord "$term" mango xterm

  kill -TERM "$glancer"
  for _ in $(seq 100); do kill -0 "$glancer" 2>/dev/null || break; sleep 0.1; done
  grep -q "^LastKey=mango" "$work/Glancer.ini" || { echo "LastKey is not mango" >&2; exit 1; }
' e2e "$work" "$lineedit" "$here" || {
  echo "glancer sources e2e: failed" >&2
  [ -f "$work/glancer.out" ] && sed 's/^/  glancer: /' "$work/glancer.out" >&2
  exit 1
}
echo "glancer sources e2e: passed"
