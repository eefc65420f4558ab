#!/usr/bin/env python3
"""MDict files of our test writer read by a reader of another origin (pyglossary).

Usage: mdict_other_reader.py MDICT_FIXTURES

The fixture program writes every variant of the sample dictionary with the records each
should hold; pyglossary converts each to tab-separated text with its resources in a
folder beside it, which must hold the same keys, records and resource files. So the
test writer and idxc's reader cannot share one misreading of the format.
"""
import os
import subprocess
import sys
import tempfile


def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(s[i + 1], s[i + 1]))
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def tree(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def main():
    fixtures = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([fixtures, d], check=True)
        expected_res = tree(os.path.join(d, "resources"))
        if not expected_res:
            failures.append("the fixture program wrote no resources")
        variants = sorted(n[:-4] for n in os.listdir(d) if n.endswith(".mdx"))
        if len(variants) < 8:
            failures.append("only %d variants" % len(variants))
        for v in variants:
            out = os.path.join(d, "out-" + v)
            os.mkdir(out)
            r = subprocess.run(
                ["pyglossary", os.path.join(d, v + ".mdx"), os.path.join(out, "o.txt"),
                 "--write-format=Tabfile", "--no-progress-bar", "--no-color", "--ui=cmd"],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0 or not os.path.exists(os.path.join(out, "o.txt")):
                failures.append("%s: pyglossary failed:\n%s" % (v, r.stdout[-2000:]))
                continue
            # Key groups (a key and the keys that redirect to it) and their records.
            group_of, record_of = {}, {}
            with open(os.path.join(out, "o.txt"), encoding="utf-8") as f:
                for line in f.read().split("\n"):
                    if not line or line.startswith("##") or "\t" not in line:
                        continue
                    keys, record = line.split("\t", 1)
                    words = keys.split("|")
                    for w in words:
                        group_of[w] = words
                        record_of[w] = unescape(record).replace("bword://", "entry://")
            with open(os.path.join(d, v + ".expected"), encoding="utf-8") as f:
                expected = [l.split("\t", 1) for l in f.read().split("\n") if l]
            for key, raw in expected:
                record = unescape(raw)
                if key not in record_of:
                    failures.append("%s: %r not found" % (v, key))
                elif record.startswith("@@@LINK="):
                    target = record[len("@@@LINK="):]
                    if target not in group_of[key] and record_of[key] != record:
                        failures.append("%s: %r does not lead to %r" % (v, key, target))
                elif record_of[key] != record.replace("\r\n", "\n"):
                    failures.append("%s: %r holds %r, expected %r" % (v, key, record_of[key], record))
            extra = set(record_of) - {k for k, _ in expected} - {""}
            if extra:
                failures.append("%s: keys not written: %r" % (v, sorted(extra)))
            got_res = tree(os.path.join(out, "o.txt_res"))
            if got_res != expected_res:
                failures.append("%s: resources %r, expected %r" % (v, sorted(got_res), sorted(expected_res)))
    for f in failures:
        print(f)
    print("%d variants read, %d failures" % (len(variants), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
