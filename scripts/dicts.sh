#!/usr/bin/env bash
# Real dictionaries by default: installs Debian's dictd dictionaries, compiles each
# into BIN/dicts/ with idxc (only when the index is missing or older than its source or
# than idxc), and writes the default dictionary set files BIN/LexaroDicts.ini and
# BIN/GlancerDicts.ini listing them.
#
# A set file is (re)written only while it is missing or still exactly what this script
# wrote last time, so a set the user has changed in the programs is left alone. When no
# real dictionary could be had, the sets list the sample dictionary.
#
# Usage: scripts/dicts.sh [BIN]   (default: build/bin)
set -eu
cd "$(dirname "$0")/.."
bin=${1:-build/bin}
idxc=$bin/idxc
src=/usr/share/dictd
# Package, dictd name; in the order the sets list them.
dicts=(mueller7-dict:mueller7 dict-freedict-eng-rus:freedict-eng-rus dict-gcide:gcide dict-wn:wn)

if [ ! -x "$idxc" ]; then
  echo "dicts: $idxc is missing; build first" >&2
  exit 1
fi

missing=()
for d in "${dicts[@]}"; do
  pkg=${d%%:*}
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  install() {
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y \
      --no-install-recommends "${missing[@]}"
  }
  echo "dicts: installing ${missing[*]}"
  # A machine that never fetched the package lists needs them first.
  install || { "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update && install; } ||
    echo "dicts: could not install ${missing[*]}; going on with what is there" >&2
fi

mkdir -p "$bin/dicts"
listed=()
for d in "${dicts[@]}"; do
  name=${d#*:}
  index=$src/$name.index
  data=$src/$name.dict.dz
  [ -f "$data" ] || data=$src/$name.dict
  out=$bin/dicts/$name.idx
  if [ ! -f "$index" ] || [ ! -f "$data" ]; then
    echo "dicts: $name is not installed; left out" >&2
    continue
  fi
  # idxc itself counts as a source: a new compiler may write a different index.
  if [ ! -f "$out" ] || [ "$out" -ot "$index" ] || [ "$out" -ot "$data" ] || [ "$out" -ot "$idxc" ]; then
    echo "dicts: compiling $name"
    if ! "$idxc" "$index" -o "$out"; then
      echo "dicts: $name failed to compile; left out" >&2
      continue
    fi
  fi
  listed+=("dicts/$name.idx")
done
if [ ${#listed[@]} -eq 0 ] && [ -f "$bin/dicts/sample.idx" ]; then
  listed=(dicts/sample.idx)
fi

# A dictionary set file: one DICTIONARY section per dictionary, CR LF line ends, an
# empty line after each section.
set_file() {
  for f in "${listed[@]}"; do
    printf '[DICTIONARY]\r\nDictFile=%s\r\nActive=1\r\n\r\n' "$f"
  done
}

mkdir -p "$bin/dicts/written"
for name in LexaroDicts.ini GlancerDicts.ini; do
  target=$bin/$name
  last=$bin/dicts/written/$name
  if [ -f "$target" ] && ! { [ -f "$last" ] && cmp -s "$target" "$last"; }; then
    echo "dicts: $name was changed in the program; left as it is"
    continue
  fi
  set_file > "$target.tmp"
  mv "$target.tmp" "$target"
  cp "$target" "$last"
done
echo "dicts: ${#listed[@]} dictionaries in $bin/dicts: ${listed[*]}"
