#!/usr/bin/env bash
# Screenshots of articles as the cards draw them, with the article view of ours and
# with the web engine, light and dark: three keys from each real dictionary and the
# DSL, StarDict and tab samples (written here), into build/articles/ (not committed).
# Needs the build (lexaro_article_shot) and the dictionaries (scripts/dicts.sh build/bin).
# Usage: bench/lexaro/articles.sh [KEY...]   (keys replace the real dictionaries' three)
set -eu
cd "$(dirname "$0")/../.."
bin=build/bin
shot=build/bench/lexaro_article_shot
out=build/articles
mkdir -p "$out/src"
[ -x "$shot" ] || { echo "articles: build lexaro_article_shot first" >&2; exit 1; }

# The samples in the three other formats, compiled by idxc.
python3 - "$out/src" <<'PY'
import os, struct, sys
d = sys.argv[1]
dsl = """#NAME "Sample DSL"
#INDEX_LANGUAGE "English"
#CONTENTS_LANGUAGE "Russian"

run
	[m0][b]run[/b] [t]rʌn[/t] [p]v[/p] [c green](ran, run)[/c][/m]
	[m1]1) [trn]бежать, бегать[/trn][/m]
	[m2][ex][lang id=1033]to run fast[/lang] — бежать быстро[/ex][/m]
	[m2][ex][lang id=1033]to run a race[/lang] — участвовать в забеге[/ex][/m]
	[m1]2) [trn]управлять, руководить[/trn] [com](делом, предприятием)[/com][/m]
	[m2][ex][lang id=1033]to run a business[/lang] — вести дело[/ex][/m]
	[m1]3) [i]тех.[/i] [trn]работать[/trn] [c red]разг.[/c][/m]
	[m1][b]Syn:[/b] [ref]race[/ref], [ref]sprint[/ref][/m]
race
	[m0][b]race[/b] [p]n[/p][/m]
	[m1][trn]гонка, забег[/trn][/m]
"""
open(os.path.join(d, "sample.dsl"), "wb").write(b"\xff\xfe" + dsl.encode("utf-16-le"))
words = {
  "house": "<b>house</b> <i>[haʊs]</i><br><font color=\"#000080\">n.</font> "
           "<ol><li>дом, здание</li><li>семья, род</li></ol>"
           "<p><font color=\"#800000\">Examples:</font> <i>a house of cards</i> — карточный домик</p>"
           "<table border=1><tr><td>sing.</td><td>house</td></tr><tr><td>pl.</td><td>houses</td></tr></table>"
           "<p>see <a href=\"bword://home\">home</a></p>",
  "home": "<b>home</b><br><span style=\"color:#333333\">дом, родина</span><br>"
          "<blockquote>East or West, home is best.</blockquote>",
}
keys = sorted(words, key=lambda w: w.encode())
data, idx = b"", b""
for k in keys:
    body = words[k].encode()
    idx += k.encode() + b"\0" + struct.pack(">II", len(data), len(body))
    data += body
open(os.path.join(d, "sample.dict"), "wb").write(data)
open(os.path.join(d, "sample.idx"), "wb").write(idx)
open(os.path.join(d, "sample.ifo"), "w").write(
    "StarDict's dict ifo file\nversion=2.4.2\nbookname=Sample StarDict\n"
    f"wordcount={len(keys)}\nidxfilesize={len(idx)}\nsametypesequence=h\n")
PY
"$bin/idxc" -q "$out/src/sample.dsl" -o "$out/src/dsl.idx"
"$bin/idxc" -q "$out/src/sample.ifo" -o "$out/src/stardict.idx"

keys=("$@")
[ ${#keys[@]} -gt 0 ] || keys=(apple light run)
shots=()
for d in gcide wn mueller7 freedict-eng-rus; do
  for k in "${keys[@]}"; do shots+=("$bin/dicts/$d.idx|$k|$d-$k"); done
done
shots+=("$out/src/dsl.idx|run|dsl-run" "$out/src/stardict.idx|house|stardict-house"
        "$bin/dicts/sample.idx|interact|tab-interact")

export LD_LIBRARY_PATH="$bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
run() {
  for s in "${shots[@]}"; do
    IFS='|' read -r dict key name <<<"$s"
    for engine in native web; do
      for scheme in light dark; do
        flags=()
        [ $engine = web ] && flags+=(--web)
        [ $scheme = dark ] && flags+=(--dark)
        "$shot" "$dict" "$key" "$out/$name-$engine-$scheme.png" "${flags[@]}" 2>/dev/null ||
          echo "articles: no shot of $key in $dict ($engine, $scheme)" >&2
      done
    done
  done
}
export -f run
export shot out
SHOTS="$(printf '%s\n' "${shots[@]}")" xvfb-run -a -s "-screen 0 1280x800x24" \
  bash -c 'mapfile -t shots <<<"$SHOTS"; '"$(declare -f run)"'; run'
ls "$out"/*.png | wc -l
