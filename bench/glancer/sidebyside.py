#!/usr/bin/env python3
"""Glancer and the peer's scan pop-up (GoldenDict's Ctrl+C+C), side by side.

Runs inside one X server with a tray host (start it through sidebyside.sh). Each program
gets the same four dictionaries, Glancer the compiled .idx files of BIN/dicts, the peer
the dictd files they were compiled from. For each program: its idle memory after
start-up (Pss of the process and its helpers), then WORDS words put on the clipboard
and Ctrl+C+C pressed through the X server in another client (xev), timed from the
second C to the pop-up mapped and to its last repaint before a quiet spell (the article
painted), then the memory again with the pop-up hidden. Medians as a Markdown table.
With --source qt the chord is pressed over the word selected in a Qt line edit instead,
which copies it at the first Ctrl+C; the table then also says in how many chords the
pop-up showed, and for Glancer in how many it showed that word: a new record file, not
of the previous word (morphology may give the dictionary form).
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


def titles(tmp, before=()):
    """The record files in tmp not in before, and the keys their titles name."""
    files = set(os.listdir(tmp)) - set(before)
    keys = set()
    for f in files:
        with open(os.path.join(tmp, f), "rb") as fh:
            head = fh.read(4096)
        if b"<title>" in head:
            keys.add(head.split(b"<title>", 1)[1].split(b"</title>", 1)[0])
    return files, keys


def measure(name, argv, env, cwd, ready, title, target, waitmap, settle, source, tmp=None):
    with started(argv, env, cwd) as proc:
        ready()
        time.sleep(settle)
        idle = tree_pss(proc.pid)
        first, last, cold, right, previous = [], [], None, 0, set()
        # Three warm-up look-ups; the first also tells the first look-up after start.
        for i, word in enumerate(WORDS[-3:] + WORDS):
            if source == "qt":
                sh("xdotool", "windowfocus", "--sync", target, "key", "ctrl+a", "type", word)
                sh("xdotool", "key", "ctrl+a")
            else:
                subprocess.run(["xclip", "-selection", "clipboard"], input=word, text=True)
            sh("xdotool", "windowfocus", "--sync", target)
            before = os.listdir(tmp) if tmp else []
            got = keys_to_paint(waitmap, title, "Control_L+c", "Control_L+c")
            if got is None:
                print(f"{name}: {word}: no pop-up", file=sys.stderr)
            elif i == 0:
                cold = got[1]
            elif i >= 3:
                first.append(got[0])
                last.append(got[1])
                # The word's article (under the word or its dictionary form), not the
                # previous word's again.
                _, keys = titles(tmp, before) if tmp else (None, set())
                if keys and keys != previous:
                    right += 1
                previous = keys
            hide(title)
        time.sleep(settle)
        after = tree_pss(proc.pid)
        return first, last, cold, idle, after, right if tmp else None


def main():
    args = arguments("sidebyside.py", "bench/glancer/sidebyside.sh")
    waitmap = args.waitmap

    if args.source == "qt":
        xev = subprocess.Popen([os.path.abspath(args.lineedit), "bench-key-target"])
    else:
        xev = subprocess.Popen(["xev", "-name", "bench-key-target"], stdout=subprocess.DEVNULL)
    target = sh("xdotool", "search", "--sync", "--name", "^bench-key-target$").stdout.split()[0]
    rows = []
    with tempfile.TemporaryDirectory(prefix="glancer-bench.") as root:
        gdir = program_copy(root, args.bin, "glancer")
        runtime = os.path.join(root, "run")
        os.mkdir(runtime, 0o700)
        tmp = os.path.join(root, "tmp")
        os.mkdir(tmp, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, TMPDIR=tmp)

        def glancer_ready():
            while not os.path.exists(os.path.join(runtime, "MFGlancerLookUp")):
                time.sleep(0.01)

        rows.append(("Glancer", measure("Glancer", [os.path.join(gdir, "Glancer")], env, gdir,
                                        glancer_ready, "Glancer", target, waitmap,
                                        args.settle, args.source, tmp)))
        peer = "/usr/bin/goldendict"
        if os.path.exists(peer):
            home = peer_home(root, enableTrayIcon=1, startToTray=1, enableClipboardHotkey=1)
            env = dict(os.environ, HOME=home)
            # The first start indexes the dictionaries; let it finish before timing.
            rows.append(("GoldenDict", measure("GoldenDict", [peer], env, root,
                                               lambda: time.sleep(10), "Dialog", target,
                                               waitmap, args.settle, args.source)))
        else:
            print("sidebyside.py: goldendict missing; scripts/deps.sh bench", file=sys.stderr)
    xev.terminate()

    print(f"Source window: {args.source}")
    print("| program | Ctrl+C+C to pop-up mapped (ms) | to article painted (ms) | pop-ups of "
          f"{len(WORDS)} | with the word | first look-up painted (ms) | idle Pss (MB, processes) "
          "| Pss after look-ups (MB) |")
    print("|---|---|---|---|---|---|---|---|")
    for name, (first, last, cold, idle, after, right) in rows:
        med = lambda v: f"{statistics.median(v):.0f}" if v else "-"
        print(f"| {name} | {med(first)} | {med(last)} | {len(first)} "
              f"| {'-' if right is None else right} "
              f"| {cold if cold is None else round(cold)} "
              f"| {idle[0] / 1024:.1f} ({idle[1]}) | {after[0] / 1024:.1f} ({after[1]}) |")


if __name__ == "__main__":
    main()
