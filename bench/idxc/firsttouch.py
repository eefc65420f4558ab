#!/usr/bin/env python3
"""First touch and cold cache: lookup against sdcv and dictd, each query asked once.

Two measurements on gcide and mueller7, with the peers set up as in sidebyside.py
(sdcv on a pyglossary StarDict copy, dictd on 127.0.0.1 over one connection):

  first pass  A fresh process (for dictd: a fresh server and connection) goes once
              through 1,000 random headwords (reads) or 1,000 random three-letter
              prefixes (prefix queries), every query asked once. The files are in
              the page cache as the program itself brought them in: evicted, then
              one untimed pass of each kind. Per query: (time of the pass -
              start-up) / 1,000, where the start-up is the same program run without
              queries, timed (best of 3) right before the pass. Medians over --runs
              runs; the programs take turns within each run.
  cold cache  Before each query the dictionary's own files are evicted from the page
              cache (posix_fadvise POSIX_FADV_DONTNEED on lookup's .idx; on sdcv's
              .ifo, .idx, .dict(.dz), .syn and its offset cache; on dictd's .index and
              .dict.dz), nothing else, and a fresh process asks one random headword.
              Figures: the whole run (start, open, one read) and that less the warm
              start-up; for dictd the server's start to the first answer. Median
              over --cold words; the programs take turns word by word.

With --before BIN an earlier build's lookup and indexes take part as the program
"before", so that one run gives the ratios before and after a change.

With --just-compiled, ours read indexes their own idxc has just written (into --work),
left in the page cache as idxc leaves them instead of evicted: what a user meets right
after compiling a dictionary.

Usage: firsttouch.py [--bin build/bin] [--work DIR] [--runs 5] [--cold 15]
                     [--dicts gcide,mueller7] [--seed 14] [--what firstpass,cold]
                     [--before BIN] [--just-compiled]
"""
import argparse
import glob
import os
import random
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sidebyside as sbs  # noqa: E402

COUNT = 1000


def random_queries(index_path, seed):
    heads = sorted(set(w for w in sbs.headwords(index_path) if sbs.usable(w)))
    prefixes = sorted(set(w[:3].lower() for w in heads
                          if len(w) >= 3 and w[:3].isascii() and w[:3].isalpha()))
    rng = random.Random(seed)
    pick = lambda items: rng.sample(items, COUNT) if len(items) >= COUNT else [
        rng.choice(items) for _ in range(COUNT)]
    return pick(heads), pick(prefixes)


def wall(cmd, stdin_path=None):
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        t0 = time.perf_counter()
        subprocess.run(cmd, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - t0
    finally:
        if stdin_path:
            stdin.close()


def evict(paths):
    for p in paths:
        try:
            fd = os.open(p, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


class Peer:
    """How one program starts, answers a pass, and what its files are."""

    def __init__(self, name):
        self.name = name


class Lookup(Peer):
    def __init__(self, bin_dir, idx, name="lookup"):
        super().__init__(name)
        self.base = [os.path.join(bin_dir, "lookup"), "-d", idx]
        self.files = [idx]

    def startup(self):
        return wall(self.base + ["--stdin"], "/dev/null")

    def reads(self, heads_file, words):
        return wall(self.base + ["--stdin", "--read"], heads_file)

    def prefixes(self, prefixes_file, prefixes):
        return wall(self.base + ["--stdin", "--limit", "0"], prefixes_file)

    def one(self, word):
        return wall(self.base + ["--read", word])


class Sdcv(Peer):
    def __init__(self, data_dir):
        super().__init__("sdcv")
        self.base = ["sdcv", "-n", "-x", "-e", "--data-dir", data_dir]
        wall(self.base + ["warmup"])  # writes the offset cache once
        self.files = [f for f in glob.glob(os.path.join(data_dir, "**", "*"), recursive=True)
                      if os.path.isfile(f)]
        cache = os.path.join(os.path.expanduser("~"), ".cache", "sdcv")
        self.files += [f for f in glob.glob(os.path.join(cache, "**", "*"), recursive=True)
                       if os.path.isfile(f)]

    def startup(self):
        return wall(self.base + ["zzzzqqqq"])

    def reads(self, heads_file, words):
        return wall(self.base + words)

    def prefixes(self, prefixes_file, prefixes):
        return wall(self.base + [p + "*" for p in prefixes])

    def one(self, word):
        return wall(self.base + [word])


class Dictd(Peer):
    def __init__(self, work, name, port):
        super().__init__("dictd")
        self.db = name
        self.port = port
        self.conf = os.path.join(work, "dictd-%s.conf" % name)
        data = os.path.join(sbs.DICTD_SRC, name + ".dict.dz")
        index = os.path.join(sbs.DICTD_SRC, name + ".index")
        self.files = [data, index]
        with open(self.conf, "w") as c:
            c.write("global {\n limit_queries 0\n limit_matches 0\n limit_time 3600\n}\n")
            c.write('database %s { data "%s" index "%s" }\n' % (name, data, index))
        self.log = os.path.join(work, "dictd.log")

    def _session(self, lines):
        """(start to connection, start to the first answer, the lines' time)."""
        t0 = time.perf_counter()
        server = subprocess.Popen(
            ["dictd", "-c", self.conf, "--listen-to", "127.0.0.1", "-p", str(self.port), "-d",
             "nodetach", "--locale", "C.UTF-8"],
            stdout=subprocess.DEVNULL, stderr=open(self.log, "wb"))
        try:
            client = None
            deadline = time.monotonic() + 60
            while client is None:
                try:
                    client = sbs.DictClient(self.port)
                except OSError:
                    if server.poll() is not None or time.monotonic() > deadline:
                        raise RuntimeError("dictd did not start; see %s" % self.log)
                    time.sleep(0.001)
            start = time.perf_counter() - t0
            t1 = time.perf_counter()
            if lines:
                client.pipeline(lines)
            spent = time.perf_counter() - t1
            first = time.perf_counter() - t0
            client.close()
        finally:
            server.terminate()
            server.wait()
        return start, first, spent

    def startup(self):
        return self._session([])[0]

    def pass_time(self, lines):
        start, _, spent = self._session(lines)
        return start + spent  # comparable with a process's whole run

    def reads(self, heads_file, words):
        return self.pass_time(['DEFINE %s "%s"' % (self.db, w) for w in words])

    def prefixes(self, prefixes_file, prefixes):
        return self.pass_time(['MATCH %s prefix "%s"' % (self.db, p) for p in prefixes])

    def one(self, word):
        return self._session(['DEFINE %s "%s"' % (self.db, word)])[1]


def fmt(s):
    return sbs.fmt_time(s)


def first_pass(peers, heads, prefixes, heads_file, prefixes_file, runs):
    """Per program: (start-up, per read, per prefix). Each run times the start-up (best
    of 3) right before the two passes and takes it off them; the medians over the runs,
    the programs taking turns within each run."""
    got = {p.name: [] for p in peers}
    for _ in range(runs):
        for p in peers:
            s = min(p.startup() for _ in range(3))
            r = p.reads(heads_file, heads)
            q = p.prefixes(prefixes_file, prefixes)
            got[p.name].append((s, max(r - s, 0) / COUNT, max(q - s, 0) / COUNT))
    return {n: tuple(statistics.median(x[i] for x in v) for i in range(3))
            for n, v in got.items()}


def cold(peers, words):
    """Per program: median of the whole run with evicted files, and the warm start-up."""
    times = {p.name: [] for p in peers}
    warm = {p.name: min(p.startup() for _ in range(3)) for p in peers}
    for w in words:
        for p in peers:
            evict(p.files)
            times[p.name].append(p.one(w))
    return {n: (statistics.median(t), warm[n]) for n, t in times.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                   "lexaro-sidebyside"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cold", type=int, default=15, help="words asked with evicted files")
    ap.add_argument("--dicts", default="gcide,mueller7")
    ap.add_argument("--seed", type=int, default=14)
    ap.add_argument("--what", default="firstpass,cold")
    ap.add_argument("--port", type=int, default=26281)
    ap.add_argument("--before", metavar="BIN",
                    help="also an earlier build's lookup, with the indexes in BIN/dicts "
                         "(as that build's idxc wrote them), as the program \"before\"")
    ap.add_argument("--just-compiled", action="store_true",
                    help="ours read indexes their idxc has just written, not evicted")
    args = ap.parse_args()
    what = set(args.what.split(","))
    bin_dir = os.path.abspath(args.bin)
    if not os.access(os.path.join(bin_dir, "lookup"), os.X_OK):
        sys.exit("no %s/lookup: build it first" % bin_dir)
    os.makedirs(args.work, exist_ok=True)

    for name in args.dicts.split(","):
        idx, sd_dir = sbs.prepare(args.work, bin_dir, name)
        heads, prefixes = random_queries(os.path.join(sbs.DICTD_SRC, name + ".index"),
                                         args.seed)
        heads_file = os.path.join(args.work, name + ".first-heads")
        prefixes_file = os.path.join(args.work, name + ".first-prefixes")
        with open(heads_file, "w", encoding="utf-8") as f:
            f.write("\n".join(heads) + "\n")
        with open(prefixes_file, "w", encoding="utf-8") as f:
            f.write("\n".join(prefixes) + "\n")
        ours = [(bin_dir, idx, "lookup")]
        if args.before:
            before = os.path.abspath(args.before)
            ours.append((before, os.path.join(before, "dicts", name + ".idx"), "before"))
        if args.just_compiled:
            fresh = []
            for b, _, n in ours:
                out = os.path.join(args.work, "%s-%s-just.idx" % (name, n))
                sbs.log("compiling %s with %s's idxc" % (name, n))
                subprocess.run([os.path.join(b, "idxc"), "-q",
                                os.path.join(sbs.DICTD_SRC, name + ".index"), "-o", out],
                               check=True)
                fresh.append((b, out, n))
            ours = fresh
        peers = [Lookup(b, i, n) for b, i, n in ours]
        peers += [Sdcv(sd_dir), Dictd(args.work, name, args.port)]
        ours_all = [p.name for p in peers if p.name in ("lookup", "before")]
        # The page cache as each program leaves it: its files evicted, then one pass of
        # each kind, not timed, brings in what its queries need, the way it reads.
        for p in peers:
            if not (args.just_compiled and p.name in ours_all):
                evict(p.files)
            p.reads(heads_file, heads)
            p.prefixes(prefixes_file, prefixes)

        if "firstpass" in what:
            fp = first_pass(peers, heads, prefixes, heads_file, prefixes_file, args.runs)
            print("%s first pass (1,000 random queries, each once, fresh process; median of %d)"
                  % (name, args.runs))
            print("  %-7s %10s %10s %11s" % ("program", "start-up", "per read", "per prefix"))
            for n, (s, r, q) in fp.items():
                print("  %-7s %10s %10s %11s" % (n, fmt(s), fmt(r), fmt(q)))
            fr = min((v[1], n) for n, v in fp.items() if n not in ours_all)
            fq = min((v[2], n) for n, v in fp.items() if n not in ours_all)
            for o in ours_all:
                print("  %s against the faster peer: read %s (%s), prefix %s (%s)" % (
                    o, sbs.ratio(fr[0], fp[o][1]), fr[1], sbs.ratio(fq[0], fp[o][2]), fq[1]))
            sys.stdout.flush()

        if "cold" in what:
            rng = random.Random(args.seed + 1)
            words = rng.sample(heads, min(args.cold, len(heads)))
            c = cold(peers, words)
            print("%s cold cache (dictionary files evicted, one read by a fresh process; "
                  "median of %d words)" % (name, len(words)))
            print("  %-7s %12s %12s %14s" % ("program", "whole run", "warm start", "run - start"))
            for n, (t, s) in c.items():
                print("  %-7s %12s %12s %14s" % (n, fmt(t), fmt(s), fmt(max(t - s, 0))))
            for o in ours_all:
                print("  %s against sdcv: whole run %s, less the start-up %s" % (
                    o, sbs.ratio(c["sdcv"][0], c[o][0]),
                    sbs.ratio(max(c["sdcv"][0] - c["sdcv"][1], 0),
                              max(c[o][0] - c[o][1], 1e-9))))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
