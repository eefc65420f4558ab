#!/usr/bin/env python3
"""Writes a generated XDXF dictionary (visual format) of N articles to OUT.

Every article has a key made of pseudo-words, an optional part in one article of
four, a transcription, an abbreviation from the header's list, two numbered meanings
with an example, and a cross-reference to another article: about 300 bytes of XML
each. OUT ending in .gz is written gzip'ed.

Usage: bench/idxc/gen-xdxf.py N OUT
"""
import gzip
import random
import sys

SYLLABLES = ["ka", "ro", "mi", "tu", "sel", "dar", "po", "nik", "la", "ve", "zo", "qui", "ren",
             "sta", "bo", "fel", "gri", "hu", "jo", "xa"]


def word(rng):
    return "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4)))


def main():
    n = int(sys.argv[1])
    out = sys.argv[2]
    rng = random.Random(1)
    opener = gzip.open if out.endswith(".gz") else open
    keys = [f"{word(rng)}{i}" for i in range(n)]
    with opener(out, "wt", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<xdxf lang_from="ENG" lang_to="ENG" format="visual">\n'
                "<full_name>Generated XDXF</full_name>\n"
                f"<description>{n} generated articles</description>\n"
                "<abbreviations><abr_def><k>n.</k><v>noun</v></abr_def>"
                "<abr_def><k>v.</k><v>verb</v></abr_def></abbreviations>\n")
        for i, k in enumerate(keys):
            opt = f"<opt>{word(rng)}</opt>" if i % 4 == 0 else ""
            f.write(f"<ar><k>{k}{opt}</k>\n<tr>{word(rng)}</tr> <abr>{'nv'[i % 2]}.</abr>\n"
                    f"1. {word(rng)} {word(rng)} &amp; {word(rng)}\n"
                    f"<ex>{word(rng)} {word(rng)} {word(rng)}</ex>\n"
                    f"2. {word(rng)}, see <kref>{keys[rng.randrange(n)]}</kref></ar>\n")
        f.write("</xdxf>\n")


if __name__ == "__main__":
    main()
