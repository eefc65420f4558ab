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

DICTS = ["mueller7", "freedict-eng-rus", "gcide", "wn"]
DICTD = "/usr/share/dictd"


def memory(pid):
    rss = pss = None
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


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


def peer_home(root):
    dicts = os.path.join(root, "peer-dicts")
    home = os.path.join(root, "peer-home")
    os.makedirs(dicts)
    os.makedirs(os.path.join(home, ".goldendict"))
    for d in DICTS:
        for ext in (".index", ".dict.dz"):
            os.symlink(os.path.join(DICTD, d + ext), os.path.join(dicts, d + ext))
    # The peer's own background work that Lexaro does not do at start (full-text
    # indexing, tray, hotkeys, update checks) is switched off.
    with open(os.path.join(home, ".goldendict", "config"), "w") as f:
        f.write(f"""<config>
 <paths><path recursive="0">{dicts}</path></paths>
 <preferences>
  <enableTrayIcon>0</enableTrayIcon>
  <startToTray>0</startToTray>
  <checkForNewReleases>0</checkForNewReleases>
  <enableMainWindowHotkey>0</enableMainWindowHotkey>
  <enableClipboardHotkey>0</enableClipboardHotkey>
  <enableScanPopup>0</enableScanPopup>
  <fullTextSearch><enabled>0</enabled></fullTextSearch>
 </preferences>
</config>
""")
    return home


def lexaro_dir(root, bin_dir):
    """A copy of the program's directory (settings are written there), dictionaries linked."""
    target = os.path.join(root, "lexaro")
    shutil.copytree(bin_dir, target, symlinks=True, ignore=shutil.ignore_patterns("dicts"))
    os.symlink(os.path.abspath(os.path.join(bin_dir, "dicts")), os.path.join(target, "dicts"))
    return target


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--waitmap", default="build/bench/waitmap")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--settle", type=float, default=2.0)
    args = ap.parse_args()

    if not os.environ.get("DISPLAY"):
        sys.exit("startup.py: needs an X display; use bench/lexaro/run.sh")
    programs = []
    with tempfile.TemporaryDirectory(prefix="lexaro-bench.") as root:
        lexaro = os.path.join(args.bin, "Lexaro")
        if os.path.exists(lexaro):
            for d in DICTS:
                if not os.path.exists(os.path.join(args.bin, "dicts", d + ".idx")):
                    sys.exit(f"startup.py: {args.bin}/dicts/{d}.idx missing; run scripts/dicts.sh")
            ldir = lexaro_dir(root, args.bin)
            programs.append(("Lexaro", "Mossfox Shell", [os.path.join(ldir, "Lexaro")],
                             dict(os.environ), ldir))
        else:
            print(f"startup.py: {lexaro} not built; measuring the peer alone", file=sys.stderr)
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
