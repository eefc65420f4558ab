#!/bin/sh
# idxc on a generated DSL dictionary whose 20,000 cards each name a sound in its
# .dsl.files.zip (10 kB each, 200 MB in all): time and peak memory of the compile,
# which spills the sounds to the resource file as they come.
# Usage: bench/idxc/compile-media.sh [BIN]
set -eu
bin=${1:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
lines = ['#NAME "Media"', '']
with zipfile.ZipFile(os.path.join(work, 'big.dsl.files.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(20000):
        z.writestr('snd/w%05d.wav' % i, os.urandom(2000) + bytes(8000))
        lines += ['w%05d' % i, '\tword %d [s]snd/w%05d.wav[/s]' % (i, i)]
with open(os.path.join(work, 'big.dsl'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
PY
/usr/bin/time -f "wall %e s, peak RSS %M kB" "$bin/idxc" "$work/big.dsl" -o "$work/big.idx"
