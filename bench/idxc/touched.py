#!/usr/bin/env python3
"""Where the first touches of a pass of reads go: the distinct 4 KiB pages (and 64 KiB
stretches, what one page fault maps with the usual fault-around) that exact reads of a
word list touch in an index file, split into the nodes on the paths, the record lists
read at the keys, and the bodies of the active records (search indexes 0 and 1).

Keys are matched as the tools match them by default: ASCII letters without regard to
case. In a file whose header says its records come by search index, a record list is
read up to the first record past search index 1, as Keyscan reads it.

Usage: touched.py INDEX.idx WORDS   (one word a line; firsttouch.py writes its lists
       into its work folder as NAME.first-heads)
"""
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    words = [l.rstrip("\n") for l in open(sys.argv[2], encoding="utf-8") if l.strip()]
    root = 0
    sorted_records = False  # the reader stops at the first record past search index 1
    while data[root:root + 1] == b";":
        end = data.index(b"\n", root) + 1
        sorted_records |= data[root:end] == b";RecordsBySearchIndex=1\n"
        root = end

    def fold(b):
        return b - 32 if 97 <= b <= 122 else b

    pages = {"nodes on the paths": set(), "record lists": set(), "bodies": set()}

    def touch(kind, at, n):
        pages[kind].update(range(at >> 12, ((at + max(n, 1) - 1) >> 12) + 1))

    found = 0
    for w in words:
        node = root
        for ch in w.encode("utf-8"):
            records = struct.unpack_from("<I", data, node + 1)[0]
            touch("nodes on the paths", node, 5)
            at = node + 5 + 8 * records
            count = data[at]
            touch("nodes on the paths", at, 1 + 5 * count)
            for i in range(count):
                c, child = struct.unpack_from("<BI", data, at + 1 + 5 * i)
                if fold(c) == fold(ch):
                    node = child
                    break
            else:
                node = None
                break
        if node is None:
            continue
        found += 1
        records = struct.unpack_from("<I", data, node + 1)[0]
        touch("nodes on the paths", node, 5)
        for i in range(records):
            index, _, body = struct.unpack_from("<HHI", data, node + 5 + 8 * i)
            if sorted_records and index > 1:
                break
            touch("record lists", node + 5 + 8 * i, 8)
            if index in (0, 1):
                length = struct.unpack_from("<I", data, body)[0]
                touch("bodies", body, 4 + length)

    print("%s: %d of %d words found" % (sys.argv[1], found, len(words)))
    every = set().union(*pages.values())
    for kind, p in list(pages.items()) + [("all", every)]:
        print("  %-20s %6d pages of 4 KiB  %5d stretches of 64 KiB" % (
            kind, len(p), len({x >> 4 for x in p})))


if __name__ == "__main__":
    main()
