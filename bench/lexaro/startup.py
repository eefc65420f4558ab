#!/usr/bin/env python3
"""Start-up time and memory of Lexaro and of a desktop peer, side by side.

Runs inside one X server (start it through run.sh, which uses xvfb-run -a). Each program
gets the same four dictionaries: Lexaro the compiled .idx files that scripts/dicts.sh
makes in BIN/dicts, the peer (GoldenDict) the dictd files they were compiled from. Runs
alternate between the programs after one warm-up start each. Per run: the time from
process start to its main window mapped (waitmap), then, SETTLE seconds later, its
resident memory (VmRSS) and proportional set size (Pss). Medians are printed as a
Markdown table.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peers import DICTS, memory, peer_home, program_copy  # noqa: E402


def run_once(waitmap, title, argv, env, cwd, settle):
    p = subprocess.Popen([waitmap, title] + argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env=env, cwd=cwd, text=True)
    line = p.stdout.readline().split()
    if len(line) != 2:
        p.communicate("\n")
        raise RuntimeError(f"{argv[0]}: no window named like '{title}'")
    pid, ms = int(line[0]), float(line[1])
    time.sleep(settle)
    rss, pss = memory(pid)
    p.communicate("\n")
    return ms, rss, pss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--waitmap", default="build/bench/waitmap")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--settle", type=float, default=2.0)
    ap.add_argument("--before", help="an earlier build's program directory, measured in turn "
                    "with --bin as \"Lexaro before\"")
    args = ap.parse_args()

    if not os.environ.get("DISPLAY"):
        sys.exit("startup.py: needs an X display; use bench/lexaro/run.sh")
    programs = []
    with tempfile.TemporaryDirectory(prefix="lexaro-bench.") as root:
        builds = [("Lexaro", args.bin, "lexaro")]
        if args.before:
            builds.append(("Lexaro before", args.before, "lexaro-before"))
        for name, bindir, copy in builds:
            lexaro = os.path.join(bindir, "Lexaro")
            if not os.path.exists(lexaro):
                print(f"startup.py: {lexaro} not built; not measured", file=sys.stderr)
                continue
            for d in DICTS:
                if not os.path.exists(os.path.join(bindir, "dicts", d + ".idx")):
                    sys.exit(f"startup.py: {bindir}/dicts/{d}.idx missing; run scripts/dicts.sh")
            ldir = program_copy(root, bindir, copy)
            programs.append((name, "Mossfox Shell", [os.path.join(ldir, "Lexaro")],
                             dict(os.environ), ldir))
        peer = shutil.which("goldendict")
        if peer:
            env = dict(os.environ, HOME=peer_home(root))
            programs.append(("GoldenDict", "GoldenDict", [peer], env, root))
        else:
            print("startup.py: goldendict missing; scripts/deps.sh bench", file=sys.stderr)

        # The peer indexes its dictionaries on its first start: the warm-up start waits
        # longer so that its later starts find the indexes made.
        for name, title, argv, env, cwd in programs:
            run_once(args.waitmap, title, argv, env, cwd, 10.0)
        results = {name: [] for name, *_ in programs}
        for _ in range(args.runs):
            for name, title, argv, env, cwd in programs:
                results[name].append(run_once(args.waitmap, title, argv, env, cwd, args.settle))

    print(f"| program | start to window (ms) | VmRSS (MB) | Pss (MB) | runs |")
    print(f"|---|---|---|---|---|")
    for name, runs in results.items():
        ms = statistics.median(r[0] for r in runs)
        rss = statistics.median(r[1] for r in runs) / 1024
        pss = statistics.median(r[2] or 0 for r in runs) / 1024
        print(f"| {name} | {ms:.0f} | {rss:.1f} | {pss:.1f} | {len(runs)} |")


if __name__ == "__main__":
    main()
