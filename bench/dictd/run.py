#!/usr/bin/env python3
"""lexarod against dictd on the same four dictionaries, on loopback, with our load
generator (dictload): queries per second and p50/p99 latency for DEFINE and MATCH
prefix, a new connection per query and kept pipelined connections, 1 and 16 clients;
and each server's memory (Pss and RSS over its processes) idle and with 16 kept
connections.

Both servers run from a private folder on ports chosen free, and are ended by their
process ids. dictd reads Debian's files in /usr/share/dictd; lexarod the index files
that scripts/dicts.sh compiled from them into BIN/dicts.

Usage: bench/dictd/run.py [--bin build/bin] [--dictload build/bench/dictload]
                          [--queries N] [--seconds S]
"""
import argparse
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peers import DICTD, DICTS  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_banner(port, proc, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
                if s.recv(512).startswith(b"220"):
                    s.sendall(b"QUIT\r\n")
                    return True
        except OSError:
            time.sleep(0.1)
    return False


def start_dictd(work):
    # dictd gives up its privileges: its log must be writable by anyone.
    os.chmod(work, 0o755)
    log = os.path.join(work, "dictd.log")
    open(log, "a").close()
    os.chmod(log, 0o666)
    conf = os.path.join(work, "dictd.conf")
    with open(conf, "w") as f:
        for d in DICTS:
            data = os.path.join(DICTD, d + ".dict.dz")
            if not os.path.exists(data):
                data = os.path.join(DICTD, d + ".dict")
            f.write(f'database {d} {{\n  data "{data}"\n  index "{os.path.join(DICTD, d + ".index")}"\n}}\n')
    # A port taken between our probe and dictd's bind: try another.
    for _ in range(5):
        port = free_port()
        proc = subprocess.Popen(
            ["dictd", "-c", conf, "-p", str(port), "--listen-to", "127.0.0.1", "-d", "nodetach",
             "--pid-file", os.path.join(work, "dictd.pid"), "-L", log,
             "--limit", "200"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if wait_banner(port, proc):
            return [proc], port
        stop(proc)
    sys.exit("run.py: dictd did not start")


def start_lexarod(bin_dir, processes=1):
    """processes servers on one port (the first takes a free one, the others join it)."""
    files = [os.path.join(bin_dir, "dicts", d + ".idx") for d in DICTS]
    for f in files:
        if not os.path.exists(f):
            sys.exit(f"run.py: {f} is missing; run scripts/dicts.sh {bin_dir} first")
    procs, port = [], 0
    for _ in range(processes):
        proc = subprocess.Popen([os.path.join(bin_dir, "lexarod"), "--listen", f"127.0.0.1:{port}",
                                 *files], stdout=subprocess.PIPE, text=True)
        procs.append(proc)
        port = int(proc.stdout.readline().rsplit(":", 1)[1])
        if not wait_banner(port, proc):
            sys.exit("run.py: lexarod did not start")
    return procs, port


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def tree(pid):
    """pid and its children, grandchildren, ..."""
    out = [pid]
    for p in out:
        try:
            for t in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{t}/children") as f:
                    out.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return out


def memory(procs):
    """(Pss, RSS, Pss of anonymous memory) in KiB summed over the process trees of procs,
    and the number of processes."""
    pss = rss = anon = 0
    pids = [p for proc in procs for p in tree(proc.pid)]
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    field = line.split()
                    if field[0] == "Pss:":
                        pss += int(field[1])
                    elif field[0] == "Rss:":
                        rss += int(field[1])
                    elif field[0] == "Pss_Anon:":
                        anon += int(field[1])
        except OSError:
            pass
    return pss, rss, anon, len(pids)


def cpu_seconds(procs):
    """User and system time of procs and of the children they have waited for."""
    total = 0
    for proc in procs:
        with open(f"/proc/{proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += sum(int(x) for x in fields[11:15])
    return total / os.sysconf("SC_CLK_TCK")


def held_connections(procs, port, count, word):
    """Memory with count connections open, each having answered one DEFINE."""
    socks = []
    try:
        for _ in range(count):
            s = socket.create_connection(("127.0.0.1", port), timeout=10)
            socks.append(s)
            buf = b""
            while b"\r\n" not in buf:
                buf += s.recv(4096)
            s.sendall(f"DEFINE * {word}\r\n".encode())
            while not (b"\r\n250 " in buf or b"\r\n552 " in buf):
                buf += s.recv(65536)
        time.sleep(0.5)
        return memory(procs)
    finally:
        for s in socks:
            s.close()


def load(dictload, port, command, words, clients, new, queries, seconds, depth):
    cmd = [dictload, "--port", str(port), "--command", command, "--words", words,
           "--clients", str(clients), "--queries", str(queries), "--seconds", str(seconds)]
    cmd += ["--new-connection"] if new else ["--pipeline", str(depth)]
    r = subprocess.run(cmd, capture_output=True, text=True, check=True)
    return json.loads(r.stdout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--dictload", default="build/bench/dictload")
    ap.add_argument("--queries", type=int, default=50000, help="at most, per run")
    ap.add_argument("--seconds", type=float, default=5, help="at most, per run")
    ap.add_argument("--pipeline", type=int, default=4, help="commands in flight per kept connection")
    ap.add_argument("--held", type=int, default=100, help="connections held for the memory figure")
    ap.add_argument("--processes", type=int, default=2,
                    help="also lexarod as this many processes sharing the port (1: not)")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="dictd-bench.")
    words = os.path.join(HERE, "words.txt")
    prefixes = os.path.join(work, "prefixes.txt")
    with open(words) as f, open(prefixes, "w") as p:
        p.write("\n".join(sorted({w.strip()[:4] for w in f if w.strip()})) + "\n")
    modes = [("DEFINE", "DEFINE * %s", words), ("MATCH prefix", "MATCH * prefix %s", prefixes)]

    servers = {}
    rows = []
    mem = {}
    first_word = open(words).readline().strip()
    try:
        servers["dictd"] = start_dictd(work)
        servers["lexarod"] = start_lexarod(a.bin)
        if a.processes > 1:
            servers[f"lexarod x{a.processes}"] = start_lexarod(a.bin, a.processes)
        for name, (proc, port) in servers.items():
            for title, command, wordfile in modes:
                for new in (True, False):
                    for clients in (1, 16):
                        before = cpu_seconds(proc)
                        r = load(a.dictload, port, command, wordfile, clients, new, a.queries,
                                 a.seconds, a.pipeline)
                        # dictd's children are reaped, and counted, a moment after they end.
                        time.sleep(0.2)
                        cpu = cpu_seconds(proc) - before
                        r["cpu_us"] = cpu * 1e6 / r["queries"] if r["queries"] else 0
                        conn = "new" if new else "kept"
                        rows.append((name, title, conn, clients, r))
                        print(f"{name:8} {title:12} {conn:4} {clients:2} clients: "
                              f"{r['qps']:9.1f} q/s  p50 {r['p50_ms']:7.3f} ms  p99 {r['p99_ms']:7.3f} ms"
                              f"  server CPU {r['cpu_us']:7.1f} us/query"
                              f"  ({r['queries']} queries, {r['errors']} errors)", flush=True)
            idle = memory(proc)
            mem[name] = (idle, held_connections(proc, port, a.held, first_word))
    finally:
        for procs, _ in servers.values():
            for proc in procs:
                stop(proc)

    print()
    print(f"Kept connections pipeline {a.pipeline} commands; at most {a.queries} queries or "
          f"{a.seconds} s a run.")
    print()
    names = list(servers)
    print("| command | connection | clients | " + " | ".join(f"{n} q/s" for n in names) +
          " | ratio | " + " | ".join(f"{n} p50 / p99 ms" for n in names) +
          " | server CPU us/query " + " / ".join(names) + " |")
    print("|---" * (5 + 2 * len(names)) + "|")
    by = {(n, t, c, k): r for n, t, c, k, r in rows}
    for title, _, _ in modes:
        for conn in ("new", "kept"):
            for clients in (1, 16):
                rs = [by[(n, title, conn, clients)] for n in names]
                ratios = " / ".join(f"{r['qps'] / rs[0]['qps']:.0f}x" if rs[0]["qps"] else "-"
                                    for r in rs[1:])
                print(f"| {title} | {conn} | {clients} | " +
                      " | ".join(f"{r['qps']:.0f}" for r in rs) + f" | {ratios} | " +
                      " | ".join(f"{r['p50_ms']:.2f} / {r['p99_ms']:.2f}" for r in rs) + " | " +
                      " / ".join(f"{r['cpu_us']:.0f}" for r in rs) + " |")
    print()
    print(f"| server | after the runs: Pss / RSS / anonymous Pss KiB | with {a.held} connections held "
          f"| per connection: Pss / anonymous Pss KiB |")
    print("|---|---|---|---|")
    for name in servers:
        idle, held = mem[name]
        print(f"| {name} | {idle[0]} / {idle[1]} / {idle[2]} ({idle[3]} processes) | "
              f"{held[0]} / {held[1]} / {held[2]} ({held[3]} processes) | "
              f"{(held[0] - idle[0]) / a.held:.0f} / {(held[2] - idle[2]) / a.held:.0f} |")


if __name__ == "__main__":
    main()
