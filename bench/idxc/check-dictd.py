#!/usr/bin/env python3
"""Compares a compiled dictionary with its dictd source, headword by headword: every
headword of the .index must be found by lookup, and the article it points at must be
among the records lookup reads for it (as idxc stores it: HTML-escaped, line breaks as
<br>).

Keys that differ only in letter case are read case-insensitively, and a read follows
the first key that matches ("Bank" before "bank"): an article that turns up only under
such a twin is counted apart.

Usage: check-dictd.py NAME.index NAME.idx [--bin build/bin]
"""
import argparse
import gzip
import os
import subprocess
import sys

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def b64(s):
    v = 0
    for c in s:
        v = v * 64 + B64.index(c)
    return v


def cp1252_fallback(err):
    # idxc reads bytes that start no UTF-8 sequence as windows-1252 characters.
    b = err.object[err.start:err.start + 1]
    return b.decode("cp1252", errors="replace"), err.start + 1


def html(text):
    text = (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))
    return text.replace("\r\n", "<br>").replace("\r", "<br>").replace("\n", "<br>")


def main():
    import codecs
    codecs.register_error("cp1252fallback", cp1252_fallback)
    ap = argparse.ArgumentParser()
    ap.add_argument("index")
    ap.add_argument("idx")
    ap.add_argument("--bin", default="build/bin")
    args = ap.parse_args()
    base = args.index[:-len(".index")]
    data_path = base + ".dict.dz" if os.path.exists(base + ".dict.dz") else base + ".dict"
    opener = gzip.open if data_path.endswith(".dz") else open
    with opener(data_path, "rb") as f:
        data = f.read()

    expected = {}  # headword -> set of article HTML
    with open(args.index, "rb") as f:
        for raw in f:
            fields = raw.rstrip(b"\r\n").split(b"\t")
            if len(fields) < 3:
                continue
            hw = (fields[3] if len(fields) > 3 and fields[3] else fields[0]).decode(
                "utf-8", "cp1252fallback")
            if hw.startswith("00-database-") or hw.startswith("00database"):
                continue
            hw = " ".join(hw.split())
            if not hw:
                continue
            off, length = b64(fields[1].decode()), b64(fields[2].decode())
            article = data[off:off + length].decode("utf-8", "cp1252fallback")
            expected.setdefault(hw, set()).add(html(article))

    keys = sorted(expected)
    proc = subprocess.run([os.path.join(args.bin, "lookup"), "-d", args.idx, "--stdin", "--read",
                           "--html"], input="\n".join(keys).encode() + b"\n",
                          stdout=subprocess.PIPE, check=False)
    # lookup's answer: "# " and the key, then "== " and the dictionary's name, "-- " and
    # the source's name (one source here), then one record a line.
    got = {}
    current = None
    previous = ""
    for line in proc.stdout.decode("utf-8", "replace").split("\n"):
        if line.startswith("# "):
            current = line[2:]
            got[current] = set()
        elif current is not None and not line.startswith("== ") and not (
                line.startswith("-- ") and previous.startswith("== ")):
            got[current].add(line)
        previous = line
    folded = {}
    for k, texts in got.items():
        folded.setdefault(k.lower(), set()).update(texts)

    missing_key = [k for k in keys if not got.get(k)]
    exact = twin = 0
    missing_article = []
    for k in keys:
        for a in expected[k]:
            if a in got.get(k, ()):
                exact += 1
            elif a in folded.get(k.lower(), ()):
                twin += 1
            else:
                missing_article.append(k)
    total = sum(len(v) for v in expected.values())
    print("%s: %d headwords, %d headword-article pairs" % (args.idx, len(keys), total))
    print("  headwords not found: %d" % len(missing_key))
    print("  articles found under the headword: %d" % exact)
    print("  articles found only under a key differing in letter case: %d" % twin)
    print("  articles not found: %d" % len(missing_article))
    for k in (missing_key + missing_article)[:10]:
        print("    e.g. %r" % k)
    return 1 if missing_key or missing_article else 0


if __name__ == "__main__":
    sys.exit(main())
