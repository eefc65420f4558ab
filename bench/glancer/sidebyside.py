#!/usr/bin/env python3
"""Glancer and the peer's scan pop-up (GoldenDict's Ctrl+C+C), side by side.

Runs inside one X server with a tray host (start it through sidebyside.sh). Each program
gets the same four dictionaries, Glancer the compiled .idx files of BIN/dicts, the peer
the dictd files they were compiled from. For each program: its idle memory after
start-up (Pss of the process and its helpers), then WORDS words put on the clipboard
and Ctrl+C+C pressed through the X server in another client (xev), timed from the
second C to the pop-up mapped and to its last repaint before a quiet spell (the article
painted), then the memory again with the pop-up hidden. Medians as a Markdown table.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peers import arguments, keys_to_paint, peer_home, program_copy, started, tree_pss  # noqa: E402

WORDS = ["house", "water", "went", "dictionaries", "light", "stone", "mice", "green", "walking",
         "read", "bread", "children", "table", "river", "ran", "better", "cloud", "fire", "books",
         "night"]


def sh(*argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, **kw)


def visible(title):
    return sh("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").returncode == 0


def hide(title):
    sh("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", "windowfocus", "--sync",
       "key", "Escape")
    for _ in range(50):
        if not visible(title):
            return
        time.sleep(0.05)


def measure(name, argv, env, cwd, ready, title, target, waitmap, settle):
    with started(argv, env, cwd) as proc:
        ready()
        time.sleep(settle)
        idle = tree_pss(proc.pid)
        first, last, cold = [], [], None
        # Three warm-up look-ups; the first also tells the first look-up after start.
        for i, word in enumerate(WORDS[-3:] + WORDS):
            subprocess.run(["xclip", "-selection", "clipboard"], input=word, text=True)
            sh("xdotool", "windowfocus", "--sync", target)
            got = keys_to_paint(waitmap, title, "Control_L+c", "Control_L+c")
            if got is None:
                print(f"{name}: {word}: no pop-up", file=sys.stderr)
            elif i == 0:
                cold = got[1]
            elif i >= 3:
                first.append(got[0])
                last.append(got[1])
            hide(title)
        time.sleep(settle)
        after = tree_pss(proc.pid)
        return first, last, cold, idle, after


def main():
    args = arguments("sidebyside.py", "bench/glancer/sidebyside.sh")
    waitmap = args.waitmap

    xev = subprocess.Popen(["xev", "-name", "bench-key-target"], stdout=subprocess.DEVNULL)
    target = sh("xdotool", "search", "--sync", "--name", "^bench-key-target$").stdout.split()[0]
    rows = []
    with tempfile.TemporaryDirectory(prefix="glancer-bench.") as root:
        gdir = program_copy(root, args.bin, "glancer")
        runtime = os.path.join(root, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)

        def glancer_ready():
            while not os.path.exists(os.path.join(runtime, "MFGlancerLookUp")):
                time.sleep(0.01)

        rows.append(("Glancer", measure("Glancer", [os.path.join(gdir, "Glancer")], env, gdir,
                                        glancer_ready, "Glancer", target, waitmap,
                                        args.settle)))
        peer = "/usr/bin/goldendict"
        if os.path.exists(peer):
            home = peer_home(root, enableTrayIcon=1, startToTray=1, enableClipboardHotkey=1)
            env = dict(os.environ, HOME=home)
            # The first start indexes the dictionaries; let it finish before timing.
            rows.append(("GoldenDict", measure("GoldenDict", [peer], env, root,
                                               lambda: time.sleep(10), "Dialog", target,
                                               waitmap, args.settle)))
        else:
            print("sidebyside.py: goldendict missing; scripts/deps.sh bench", file=sys.stderr)
    xev.terminate()

    print("| program | Ctrl+C+C to pop-up mapped (ms) | to article painted (ms) | look-ups "
          "| first look-up painted (ms) | idle Pss (MB, processes) | Pss after look-ups (MB) |")
    print("|---|---|---|---|---|---|---|")
    for name, (first, last, cold, idle, after) in rows:
        med = lambda v: f"{statistics.median(v):.0f}" if v else "-"
        print(f"| {name} | {med(first)} | {med(last)} | {len(first)} "
              f"| {cold if cold is None else round(cold)} "
              f"| {idle[0] / 1024:.1f} ({idle[1]}) | {after[0] / 1024:.1f} ({after[1]}) |")


if __name__ == "__main__":
    main()
