#!/usr/bin/env python3
"""Writes sample.txt, the sample dictionary in tab-separated form (key TAB article,
\\n in an article is a line break). The same run always writes the same bytes.

It holds what a dictionary can throw at the programs: keys sharing long prefixes, a
headword with two articles, one article under several headwords, Cyrillic and
accented Latin keys, a key of 250 bytes, an article of about 120 KB, and text that
must be escaped in HTML.

Usage: make_sample.py [OUT]   (default: sample.txt beside this script)
"""
import os
import sys


class Lcg:
    """A fixed pseudo-random sequence, independent of Python's own generator."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 33) % n


SYLLABLES = ["ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "ze", "pa", "di", "go"]
PREFIXES = ["inter", "trans", "sub", "over", "under", "re"]
STEMS = ["act", "cept", "dict", "form", "mit", "port", "scribe", "spect", "tract", "ven",
         "national", "net", "nal", "face", "lude", "val"]


def entries():
    rng = Lcg(2024)
    out = []

    # Shared prefixes: prefix + stem, and a few longer chains on "inter".
    for p in PREFIXES:
        for s in STEMS:
            word = p + s
            out.append((word, "%s: the %s of %s.\\nFormed from %s- and %s." %
                        (word, ["act", "state", "result"][rng.next(3)], s, p, s)))
    for w in ["in", "int", "inte", "inter", "internal", "internally", "international",
              "internationally", "internationalism", "internet", "internets"]:
        out.append((w, "A key on the path in-t-e-r: %s." % w))

    # A headword with two articles of its own.
    out.append(("bank", "bank (1): the land along a river."))
    out.append(("bank", "bank (2): a place that keeps money."))
    out.append(("Bank", "Bank: a capitalised key next to its lower-case twin."))

    # One article under several headwords.
    shared = "colour, color: the property of an object of reflecting light of a given wavelength."
    for w in ["colour", "color", "colours", "colors"]:
        out.append((w, shared))

    # Cyrillic and accented Latin keys.
    for w, a in [("дом", "дом: house, home."), ("дома", "дома: at home."),
                 ("домашний", "домашний: domestic.\\nПример: домашний адрес."),
                 ("Ёлка", "Ёлка: fir tree (capital Ё)."), ("ёж", "ёж: hedgehog."),
                 ("café", "café: a small restaurant."), ("naïve", "naïve: innocent."),
                 ("Ångström", "Ångström: a unit of length, 10⁻¹⁰ m."),
                 ("über", "über: over (German)."), ("façade", "façade: the front of a building."),
                 ("crème brûlée", "crème brûlée: a dessert."),
                 ("Œuvre", "Œuvre: a body of work."), ("smörgåsbord", "smörgåsbord: a buffet.")]:
        out.append((w, a))

    # A key of exactly 250 bytes.
    long_key = ("long key " + "abcdefghij" * 25)[:250]
    assert len(long_key.encode("utf-8")) == 250
    out.append((long_key, "An article under a key of 250 bytes."))

    # Text that must be escaped in HTML.
    out.append(("escape", 'Less <than> & "quoted" text: <b>not bold</b>, a&amp;b, 1 < 2 > 0.'))
    out.append(("<tag>", "A key that looks like markup & holds an ampersand."))

    # A large article, about 120 KB.
    lines = []
    for i in range(1, 2501):
        words = " ".join(SYLLABLES[rng.next(len(SYLLABLES))] + SYLLABLES[rng.next(len(SYLLABLES))]
                         for _ in range(8))
        lines.append("%04d %s" % (i, words))
    out.append(("large", "\\n".join(lines)))

    # Filler keys so prefix queries have something to page through.
    for i in range(300):
        w = "".join(SYLLABLES[rng.next(len(SYLLABLES))] for _ in range(2 + rng.next(3)))
        out.append((w, "%s: sample word number %d." % (w, i)))
    return out


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                              "sample.txt")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for key, article in entries():
            assert "\t" not in key and "\n" not in key
            f.write("%s\t%s\n" % (key, article))


if __name__ == "__main__":
    main()
