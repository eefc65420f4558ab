#!/usr/bin/env python3
"""Side by side on gcide and mueller7: our lookup against two widely used peers.

For each dictionary, the same 1,000 headwords (reads) and 1,000 three-letter prefixes
(prefix queries) go to:

  lookup   build/bin/lookup -d NAME.idx --stdin (--read for the reads), one process
           for all queries of a kind; prefix queries list every key (--limit 0)
  sdcv     on a StarDict copy of the same dictionary (made with pyglossary from the
           decompressed dictd files), one process for all queries of a kind, the
           queries as arguments; prefixes as the pattern "abc*" (sdcv lists at most
           100 matches with their articles)
  dictd    a server bound to 127.0.0.1 on the dictd files, queried over one
           connection: DEFINE db word, and MATCH db prefix abc, the commands of a
           kind sent together (pipelined) and the answers read in turn

and prints, for each: start-up time, time per read, time per prefix query, peak resident
set (which counts the pages of mapped files a program touched: lookup reads its index
through a file mapping), peak private (anonymous) memory, and our ratios. Times per query are (all queries - start-up) / count,
the best of --runs runs, each run sending the 1,000 queries --passes times (default
10; sdcv's pattern queries, which take milliseconds each, go through once) so that the
noise of the start-up time stays small. Timed runs are left alone; one more run of each
kind samples the private memory. Only 127.0.0.1 is used.

Usage: sidebyside.py [--bin build/bin] [--work DIR] [--runs 3] [--passes 10]
                     [--dicts gcide,mueller7]
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import threading
import time

DICTD_SRC = "/usr/share/dictd"
COUNT = 1000
PASSES = 10  # each list goes through this many times, so start-up noise stays small


def log(*a):
    print(*a, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- queries


def headwords(index_path):
    """The dictionary's headwords in index order, without the database entries."""
    out = []
    with open(index_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3:
                continue
            hw = fields[3] if len(fields) > 3 and fields[3] else fields[0]
            if hw.startswith("00-database-") or hw.startswith("00database"):
                continue
            out.append(hw)
    return out


def usable(word):
    # What every peer takes as it stands: no option look-alikes, no sdcv patterns,
    # nothing the DICT protocol would need escaped.
    return (word and not word.startswith("-") and not any(c in word for c in '*?"\\\r\n\t')
            and word.strip() == word)


def spread(items, n):
    """n items spread evenly over the list (repeating it when it is shorter)."""
    if not items:
        return []
    if len(items) >= n:
        return [items[i * len(items) // n] for i in range(n)]
    return [items[i % len(items)] for i in range(n)]


def queries(index_path):
    heads = sorted(set(w for w in headwords(index_path) if usable(w)))
    prefixes = sorted(set(w[:3].lower() for w in heads
                          if len(w) >= 3 and w[:3].isascii() and w[:3].isalpha()))
    return spread(heads, COUNT), spread(prefixes, COUNT)


# ---------------------------------------------------------------- processes


def proc_kb(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def timed(cmd, stdin_path=None, sample=False):
    """Runs cmd once: (wall seconds, (peak resident KB, peak private KB)).

    The peak resident set comes from time(1) and counts the pages of mapped files the
    program touched. With sample, the private (anonymous) memory is sampled from /proc
    every 2 ms (the sampling costs CPU, so timed runs do without it)."""
    tfile = "/tmp/sidebyside-time.%d" % os.getpid()
    full = ["/usr/bin/time", "-f", "%M", "-o", tfile] + cmd
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    anon = 0
    try:
        t0 = time.perf_counter()
        p = subprocess.Popen(full, stdin=stdin, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        if sample:
            while p.poll() is None:
                for pid in process_tree(p.pid)[1:]:
                    anon = max(anon, proc_kb(pid, "RssAnon"))
                time.sleep(0.002)
        p.wait()
        wall = time.perf_counter() - t0
    finally:
        if stdin_path:
            stdin.close()
    with open(tfile) as f:
        kb = int(f.read().split()[-1])
    os.unlink(tfile)
    return wall, (kb, anon)


def best(runs, fn):
    """The best time of runs runs, and the largest memory figures seen; fn(sample) runs
    once more, sampling the private memory, after the timed runs."""
    results = [fn(False) for _ in range(runs)] + [fn(True)]
    return (min(r[0] for r in results[:-1]),
            (max(r[1][0] for r in results), max(r[1][1] for r in results)))


class Figures:
    def __init__(self, name):
        self.name = name
        self.startup = self.read = self.prefix = None  # seconds (per query for the last two)
        self.peak_kb = 0  # resident set, mapped file pages included
        self.anon_kb = 0  # private (anonymous) memory


def measure_lookup(bin_dir, idx, heads_file, prefixes_file, runs):
    f = Figures("lookup")
    exe = os.path.join(bin_dir, "lookup")
    base = [exe, "-d", idx, "--stdin"]
    f.startup, kb0 = best(runs + 2, lambda s: timed(base, "/dev/null", s))
    reads, kb1 = best(runs, lambda s: timed(base + ["--read"], heads_file, s))
    prefixes, kb2 = best(runs, lambda s: timed(base + ["--limit", "0"], prefixes_file, s))
    f.read = max(reads - f.startup, 0) / (COUNT * PASSES)
    f.prefix = max(prefixes - f.startup, 0) / (COUNT * PASSES)
    f.peak_kb = max(kb0[0], kb1[0], kb2[0])
    f.anon_kb = max(kb0[1], kb1[1], kb2[1])
    return f


def measure_sdcv(data_dir, heads, prefixes, runs):
    f = Figures("sdcv")
    base = ["sdcv", "-n", "-x", "-e", "--data-dir", data_dir]
    # The first run writes sdcv's cache files beside the dictionary: not timed.
    timed(base + ["warmup"])
    f.startup, kb0 = best(runs + 2, lambda s: timed(base + ["zzzzqqqq"], None, s))
    reads, kb1 = best(runs, lambda s: timed(base + heads * PASSES, None, s))
    # A pattern query takes milliseconds here: one pass is long enough.
    prefixes_t, kb2 = best(runs, lambda s: timed(base + [p + "*" for p in prefixes], None, s))
    f.read = max(reads - f.startup, 0) / (COUNT * PASSES)
    f.prefix = max(prefixes_t - f.startup, 0) / COUNT
    f.peak_kb = max(kb0[0], kb1[0], kb2[0])
    f.anon_kb = max(kb0[1], kb1[1], kb2[1])
    return f


class DictClient:
    """One DICT protocol connection (RFC 2229)."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.f = self.sock.makefile("rb")
        banner = self.f.readline()
        if not banner.startswith(b"220"):
            raise RuntimeError("dictd said %r" % banner)

    def pipeline(self, lines):
        data = b"".join(l.encode("utf-8") + b"\r\n" for l in lines)
        sender = threading.Thread(target=self.sock.sendall, args=(data,))
        sender.start()
        for _ in lines:
            self.answer()
        sender.join()

    def answer(self):
        answers = 0
        while True:
            status = self.f.readline()
            if not status:
                raise RuntimeError("dictd closed the connection")
            code = status[:3]
            if code in (b"150", b"110", b"111", b"112", b"113", b"114"):
                continue  # counts and announcements before the texts
            if code in (b"151", b"152"):
                answers += 1
                while self.f.readline() not in (b".\r\n", b".\n", b""):
                    pass
                continue
            return code, answers

    def close(self):
        try:
            self.sock.sendall(b"QUIT\r\n")
        except OSError:
            pass
        self.sock.close()


def process_tree(pid):
    pids = [pid]
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                for c in f.read().split():
                    pids += process_tree(int(c))
    except OSError:
        pass
    return pids


def measure_dictd(work, name, heads, prefixes, runs, port):
    f = Figures("dictd")
    conf = os.path.join(work, "dictd-%s.conf" % name)
    data = os.path.join(DICTD_SRC, name + ".dict.dz")
    index = os.path.join(DICTD_SRC, name + ".index")
    with open(conf, "w") as c:
        # No cap on queries per connection, on matches or on the session's length.
        c.write("global {\n limit_queries 0\n limit_matches 0\n limit_time 3600\n}\n")
        c.write('database %s { data "%s" index "%s" }\n' % (name, data, index))
    best_start = best_read = best_prefix = None
    peak = anon = 0
    for _ in range(runs):
        t0 = time.perf_counter()
        server = subprocess.Popen(
            ["dictd", "-c", conf, "--listen-to", "127.0.0.1", "-p", str(port), "-d", "nodetach",
             "--locale", "C.UTF-8"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "dictd.log"), "wb"))
        try:
            client = None
            deadline = time.monotonic() + 60
            while client is None:
                try:
                    client = DictClient(port)
                except OSError:
                    if server.poll() is not None or time.monotonic() > deadline:
                        raise RuntimeError("dictd did not start; see %s/dictd.log" % work)
                    time.sleep(0.002)
            start = time.perf_counter() - t0
            # The commands of a kind go out together (a thread writes them while the
            # answers are read): one at a time, each would wait out the delayed
            # acknowledgement of the server's last small segment, about 40 ms.
            t1 = time.perf_counter()
            client.pipeline(['DEFINE %s "%s"' % (name, w) for w in heads] * PASSES)
            read = (time.perf_counter() - t1) / (COUNT * PASSES)
            t2 = time.perf_counter()
            client.pipeline(['MATCH %s prefix "%s"' % (name, p) for p in prefixes] * PASSES)
            prefix = (time.perf_counter() - t2) / (COUNT * PASSES)
            # The server and the child serving this connection, before it goes.
            tree = process_tree(server.pid)
            peak = max([peak] + [proc_kb(p, "VmHWM") for p in tree])
            anon = max([anon] + [proc_kb(p, "RssAnon") for p in tree])
            client.close()
        finally:
            server.terminate()
            server.wait()
        best_start = start if best_start is None else min(best_start, start)
        best_read = read if best_read is None else min(best_read, read)
        best_prefix = prefix if best_prefix is None else min(best_prefix, prefix)
    f.startup, f.read, f.prefix = best_start, best_read, best_prefix
    f.peak_kb, f.anon_kb = peak, anon
    return f


# ---------------------------------------------------------------- preparation


def prepare(work, bin_dir, name):
    """The .idx (compiled when missing) and the StarDict copy of one dictionary."""
    index = os.path.join(DICTD_SRC, name + ".index")
    dz = os.path.join(DICTD_SRC, name + ".dict.dz")
    for p in (index, dz):
        if not os.path.exists(p):
            sys.exit("missing %s: install the dictionary (scripts/deps.sh bench)" % p)
    idx = os.path.join(bin_dir, "dicts", name + ".idx")
    if not os.path.exists(idx):
        idx = os.path.join(work, name + ".idx")
        if not os.path.exists(idx):
            log("compiling %s with idxc" % name)
            subprocess.run([os.path.join(bin_dir, "idxc"), "-q", index, "-o", idx], check=True)
    sd_dir = os.path.join(work, "stardict-" + name)
    ifo = os.path.join(sd_dir, "dic", name, name + ".ifo")
    if not os.path.exists(ifo):
        log("converting %s to StarDict with pyglossary (once)" % name)
        src = os.path.join(work, "dictd-" + name)
        os.makedirs(src, exist_ok=True)
        shutil.copy(index, os.path.join(src, name + ".index"))
        with open(os.path.join(src, name + ".dict"), "wb") as out:
            subprocess.run(["gzip", "-dc", dz], stdout=out, check=True)
        os.makedirs(os.path.dirname(ifo), exist_ok=True)
        subprocess.run(["pyglossary", "--ui=cmd", os.path.join(src, name + ".index"), ifo,
                        "--read-format=DictOrg", "--write-format=Stardict"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return idx, sd_dir


def fmt_time(s):
    if s is None:
        return "-"
    if s >= 0.1:
        return "%.2f s" % s
    if s >= 1e-3:
        return "%.2f ms" % (s * 1e3)
    return "%.1f us" % (s * 1e6)


def ratio(peer, ours):
    if ours is None or peer is None:
        return "-"
    if ours <= 0:
        return "inf"
    return "%.1fx" % (peer / ours)


def main():
    global PASSES
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                   "lexaro-sidebyside"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--passes", type=int, default=PASSES)
    ap.add_argument("--dicts", default="gcide,mueller7")
    ap.add_argument("--port", type=int, default=26280)
    args = ap.parse_args()
    PASSES = max(args.passes, 1)
    bin_dir = os.path.abspath(args.bin)
    if not os.access(os.path.join(bin_dir, "lookup"), os.X_OK):
        sys.exit("no %s/lookup: build it first (cmake --build build --target lookup)" % bin_dir)
    os.makedirs(args.work, exist_ok=True)

    rows = []
    for name in args.dicts.split(","):
        idx, sd_dir = prepare(args.work, bin_dir, name)
        heads, prefixes = queries(os.path.join(DICTD_SRC, name + ".index"))
        heads_file = os.path.join(args.work, name + ".heads")
        prefixes_file = os.path.join(args.work, name + ".prefixes")
        with open(heads_file, "w", encoding="utf-8") as f:
            f.write("\n".join(heads * PASSES) + "\n")
        with open(prefixes_file, "w", encoding="utf-8") as f:
            f.write("\n".join(prefixes * PASSES) + "\n")
        log("%s: %d headwords and %d prefixes, %d passes" % (name, len(heads), len(prefixes),
                                                          PASSES))
        ours = measure_lookup(bin_dir, idx, heads_file, prefixes_file, args.runs)
        sdcv = measure_sdcv(sd_dir, heads, prefixes, args.runs)
        dictd = measure_dictd(args.work, name, heads, prefixes, args.runs, args.port)
        rows.append((name, ours, [sdcv, dictd]))

    print("%-9s %-7s %10s %10s %11s %9s %9s" % ("dict", "program", "start-up", "per read",
                                                 "per prefix", "peak RSS", "private"))
    for name, ours, peers in rows:
        for f in [ours] + peers:
            print("%-9s %-7s %10s %10s %11s %6.1f MB %6.1f MB" % (
                name, f.name, fmt_time(f.startup), fmt_time(f.read), fmt_time(f.prefix),
                f.peak_kb / 1024, f.anon_kb / 1024))
    print()
    print("ratios: peer time / lookup time (above 1: lookup is faster); "
          "memory: lookup / peer (below 1: lookup uses less), peak RSS and private")
    for name, ours, peers in rows:
        for p in peers:
            print("%-9s vs %-6s start-up %7s  read %7s  prefix %7s  memory %.2f / %.2f" % (
                name, p.name, ratio(p.startup, ours.startup), ratio(p.read, ours.read),
                ratio(p.prefix, ours.prefix), ours.peak_kb / max(p.peak_kb, 1),
                ours.anon_kb / max(p.anon_kb, 1)))
        faster = min(peers, key=lambda p: p.read)
        fasterp = min(peers, key=lambda p: p.prefix)
        print("%-9s targets: read %s the faster peer (%s), prefix %s the faster peer (%s); "
              "less peak RSS than either: %s; less private memory than either: %s" % (
                  name, ratio(faster.read, ours.read), faster.name,
                  ratio(fasterp.prefix, ours.prefix), fasterp.name,
                  "yes" if all(ours.peak_kb < p.peak_kb for p in peers) else "no",
                  "yes" if all(ours.anon_kb < p.anon_kb for p in peers) else "no"))


if __name__ == "__main__":
    main()
