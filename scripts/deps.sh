#!/usr/bin/env bash
# Installs the Debian packages the build, the tests or the programs need, when missing.
# Usage: scripts/deps.sh build|test|run|bench
set -eu

build_pkgs=(cmake ninja-build g++ pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
            qt6-base-dev qt6-webengine-dev libx11-dev libxtst-dev libxdamage-dev libxfixes-dev
            libhunspell-dev libicu-dev qt6-multimedia-dev liblzo2-dev libexpat1-dev
            libespeak-ng-dev)
# What the programs need at run time besides the libraries above: fonts, the Hunspell
# dictionaries and WordNet's lists of irregular forms for morphology, espeak-ng's voices
# and the media system's decoders for dictionaries' sounds.
runtime_pkgs=(fonts-dejavu-core hunspell-en-us hunspell-ru wordnet-base qt6-translations-l10n
              espeak-ng-data gstreamer1.0-plugins-base gstreamer1.0-plugins-good)
# Windows under a real X server, driven as a user would: keys, clipboard, a tray host.
# The chord's source windows: a GTK 3 entry, a Tk entry and xterm. The DICT client that
# lexarod's tests speak to it with. A reader of MDict files of another origin than ours.
test_pkgs=(clang clang-format libclang-rt-14-dev python3 xvfb xauth xdotool xclip trayer x11-utils x11-xkb-utils
           python3-gi gir1.2-gtk-3.0 python3-tk xterm dict python3-pyglossary python3-lzo "${runtime_pkgs[@]}")
run_pkgs=("${runtime_pkgs[@]}")
# bench/: whole-process timing and the peers of the side-by-side figures
bench_pkgs=(time hyperfine dict-gcide mueller7-dict sdcv dictd python3-pyglossary goldendict
            xvfb xauth xdotool xclip trayer x11-utils "${runtime_pkgs[@]}")

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  test) want+=("${test_pkgs[@]}") ;;
  run) want+=("${run_pkgs[@]}") ;;
  bench) want+=("${bench_pkgs[@]}") ;;
  *) echo "usage: $0 build|test|run|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#want[@]} packages present"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "deps: installing ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y \
  --no-install-recommends "${missing[@]}"
