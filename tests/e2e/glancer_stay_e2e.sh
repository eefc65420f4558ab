#!/usr/bin/env bash
# The real Glancer under Xvfb with trayer as the tray host, typed at as a user would:
# a click on the tray icon opens Stay mode with the query line focused, and a whole
# word typed there stays whole although every keystroke looks up (a key's prefix
# shows an article on the way); after a chord in Stay mode the line holds the copied
# word selected, so typing replaces it. A second Glancer shows the running one's
# window and ends.
#
# Usage: tests/e2e/glancer_stay_e2e.sh BIN   (BIN: build/bin)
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
for w in pea peach melon plum plumber; do printf '%s\tThe word %s.\n' "$w" "$w"; done > "$work/words.txt"
"$bin/idxc" -q -f tab --case-sensitive "$work/words.txt" -o "$work/words.idx"
printf '[DICTIONARY]\r\nDictFile=words.idx\r\nActive=1\r\n\r\n' > "$work/GlancerDicts.ini"

# shellcheck disable=SC2016
xvfb-run -a -s '-noreset -screen 0 1024x768x24' bash -c '
  set -eu
  work=$1
  export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/run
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
  sleep 1
  records() { grep -l "<title>$1</title>" "$work"/tmp/vlr*.tmp 2>/dev/null | wc -l; }
  visible() { xdotool search --onlyvisible --name "^Glancer\$" > /dev/null 2>&1; }
  wait_record() {
    for _ in $(seq 100); do [ "$(records "$1")" -ge 1 ] && return 0; sleep 0.1; done
    echo "$2" >&2
    exit 1
  }

  # The tray icon: the window of that name the tray holds, WxH+x+y +absx+absy.
  at=
  for _ in $(seq 100); do
    at=$(xwininfo -root -tree | awk '"'"'/"Mossfox Glancer": \(/ && $0 !~ / 1x1\+/ {print $(NF)}'"'"' | head -1)
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || { echo "no tray icon" >&2; exit 1; }
  IFS=+ read -r _ X Y <<< "$at"
  WIDTH=16 HEIGHT=16
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  for _ in $(seq 100); do visible && break; sleep 0.1; done
  visible || { echo "a click on the tray icon showed no window" >&2; exit 1; }
  sleep 0.5
  xdotool type --delay 120 peach
  wait_record pea "the look-up of the prefix \"pea\" showed nothing"
  wait_record peach "the query line did not keep the focus: no look-up of \"peach\""

  # A chord in Stay mode: the copied word comes selected, and typing replaces it.
  xev -name key-target > /dev/null &
  pids+=($!)
  target=$(timeout 20 xdotool search --sync --name "^key-target\$" | head -1)
  printf melon | xclip -selection clipboard
  xdotool windowfocus --sync "$target" key --delay 80 ctrl+c ctrl+c
  wait_record melon "Ctrl+C+C in Stay mode looked nothing up"
  sleep 0.5
  xdotool type --delay 120 plumber
  wait_record plumber "after a chord the query line did not take a whole word"

  # A second Glancer ends at once and the running one shows itself.
  xdotool key Escape
  for _ in $(seq 50); do visible || break; sleep 0.1; done
  visible && { echo "Esc did not hide the window" >&2; exit 1; }
  timeout 10 "$work/Glancer" > "$work/second.out" 2>&1 || { echo "the second Glancer did not end by itself" >&2; exit 1; }
  for _ in $(seq 50); do visible && break; sleep 0.1; done
  visible || { echo "the second Glancer did not show the running one" >&2; exit 1; }

  kill -TERM "$glancer"
  for _ in $(seq 100); do kill -0 "$glancer" 2>/dev/null || break; sleep 0.1; done
  grep -q $'"'"'^LastKey=plumber\r$'"'"' "$work/Glancer.ini" || { echo "LastKey is not plumber" >&2; exit 1; }
' e2e "$work" || {
  echo "glancer stay e2e: failed" >&2
  [ -f "$work/glancer.out" ] && sed 's/^/  glancer: /' "$work/glancer.out" >&2
  exit 1
}
echo "glancer stay e2e: passed"
