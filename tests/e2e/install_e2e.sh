#!/usr/bin/env bash
# The suite installed with `cmake --install` into a prefix of its own, then run from
# there by a user who cannot write to it (nobody when the tests run as root): the
# layout, the first starts of Lexaro and Glancer writing their settings and sets into
# the user's configuration folder and nothing into the prefix, and the installed lookup
# finding a dictionary through the user's set.
#
# Usage: tests/e2e/install_e2e.sh BUILD   (the build folder)
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
prefix=$work/prefix
home=$work/home
config=$home/.config/lexaro

fail() {
  echo "install e2e: $*" >&2
  ls -la "$config" >&2 2>/dev/null || true
  for f in "$work"/*.out; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
  exit 1
}

cmake --install "$build" --prefix "$prefix" > "$work/install.out" 2>&1 || fail "cmake --install failed"

# The freedesktop layout: programs reached from bin/, the rest in lib/ and share/.
for f in bin/Lexaro bin/Glancer bin/idxc bin/lookup bin/lexarod \
         lib/lexaro/Lexaro lib/lexaro/Glancer lib/lexaro/Reader.so lib/lexaro/Keyscan.so \
         lib/lexaro/Treeconf.so lib/lexaro/Glossa.so lib/lexaro/GlancerDll.so lib/lexaro/mcr.so \
         share/lexaro/record.css share/lexaro/Lexaro_RUS.lng share/lexaro/Glancer_RUS.lng \
         share/lexaro/utf8.lang share/lexaro/zal.mcr share/lexaro/dicts/sample.idx \
         share/applications/lexaro.desktop share/applications/glancer.desktop \
         share/icons/hicolor/scalable/apps/lexaro.svg share/icons/hicolor/64x64/apps/glancer.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -L "$prefix/bin/Lexaro" ] || fail "bin/Lexaro is not a link into lib/lexaro"
[ "$(readlink -f "$prefix/lib/lexaro/record.css")" = "$prefix/share/lexaro/record.css" ] ||
  fail "lib/lexaro/record.css does not lead to share/lexaro"

mkdir -p "$home/tmp"
mkdir -m 700 "$home/run"
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$home"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$prefix"
  as=()
fi
user_env=(env -i HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/run" PATH=/usr/bin:/bin
          LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen)
run() { "${as[@]}" "${user_env[@]}" "$@"; }
touch "$work/before"
sleep 1

# A first start as a user: the program writes its settings and its empty set when it
# ends, into the user's folder.
first_start() {  # PROGRAM SETTINGS-FILE SET-FILE
  # Started here, not through run, so that $! is the program itself.
  "${as[@]}" "${user_env[@]}" "$prefix/bin/$1" > "$work/$1.out" 2>&1 &
  local pid=$! i
  for i in $(seq 100); do [ -d "$config" ] && break; sleep 0.1; done
  [ -d "$config" ] || { kill -KILL "$pid"; fail "$1 made no $config"; }
  sleep 2
  kill -TERM "$pid"
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "$1 still runs 5 s after SIGTERM"; }
  wait "$pid" || true
  [ -f "$config/$2" ] || fail "$1 wrote no $2 into the user's folder"
  grep -q $'^LastExit=Success\r$' "$config/$2" || fail "$1: no LastExit=Success in $2"
  [ -f "$config/$3" ] || fail "$1 wrote no $3 into the user's folder"
}
first_start Lexaro Lexaro.ini LexaroDicts.ini
first_start Glancer Glancer.ini GlancerDicts.ini
[ "$(stat -c %a "$config")" = 700 ] || fail "$config is not private"

# A dictionary compiled into the user's data folder and named in Lexaro's set: the
# installed lookup finds it with no option.
printf 'apple\tA round fruit.\napricot\tA stone fruit.\n' > "$work/fruit.txt"
chmod 644 "$work/fruit.txt"
run mkdir -p "$home/.local/share/lexaro/dicts"
run "$prefix/bin/idxc" -q "$work/fruit.txt" -o "$home/.local/share/lexaro/dicts/fruit.idx" \
  > "$work/idxc.out" 2>&1 || fail "the installed idxc failed"
run sh -c "printf '[DICTIONARY]\r\nDictFile=%s\r\nActive=1\r\n\r\n' \
  '$home/.local/share/lexaro/dicts/fruit.idx' > '$config/LexaroDicts.ini'"
got=$(run "$prefix/bin/lookup" ap 2> "$work/lookup.out") || fail "the installed lookup failed"
[ "$got" = $'apple\napricot' ] || fail "lookup ap gave: $got"

changed=$(find "$prefix" -newer "$work/before")
[ -z "$changed" ] || fail "written into the prefix: $changed"
echo "install e2e: passed"
