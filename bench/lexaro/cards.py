#!/usr/bin/env python3
"""Enter to the article painted, in Lexaro's card and in the peer's main window.

Runs inside one X server (start it through cards.sh). Each program gets the same four
dictionaries, Lexaro the compiled .idx files of BIN/dicts, the peer (GoldenDict) the
dictd files they were compiled from. In each program a word is typed into the query
line and Enter pressed through the X server; waitmap times Enter to the article's
window first painted and to its last paint before a quiet spell (the article painted).
For Lexaro the first Enter opens the card window (the browser engine starts), later
ones reuse it; the peer shows every article in its main window. Then the memory with
the article shown: Pss of the program and all its processes.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peers import arguments, keys_to_paint, peer_home, program_copy, started, tree_pss  # noqa: E402

WORDS = ["house", "water", "light", "stone", "green", "bread", "table", "river", "cloud", "fire",
         "night", "paper", "glass", "horse", "apple", "music", "money", "north", "sugar", "voice",
         "house"]


def xdo(*argv):
    return subprocess.run(["xdotool", *argv], capture_output=True, text=True)


def window(name):
    out = xdo("search", "--sync", "--name", name).stdout.split()
    return out[0] if out else None


def run(name, argv, env, cwd, main_title, clear, card_title, waitmap, settle):
    with started(argv, env, cwd) as proc:
        main = window(main_title)
        time.sleep(settle)
        times, previous = [], None
        for word in WORDS:
            xdo("windowfocus", "--sync", main)
            xdo("key", *clear)
            xdo("type", "--delay", "10", word)
            time.sleep(0.5)  # the key list follows the typing
            got = keys_to_paint(waitmap, card_title(word, previous), "Return")
            if got is None:
                print(f"{name}: {word}: no article shown", file=sys.stderr)
            times.append(got[1] if got else None)
            previous = word
            time.sleep(0.3)
        time.sleep(settle)
        return times, tree_pss(proc.pid)


def main():
    args = arguments("cards.py", "bench/lexaro/cards.sh")
    waitmap = args.waitmap
    rows = []
    with tempfile.TemporaryDirectory(prefix="lexaro-cards.") as root:
        ldir = program_copy(root, args.bin, "lexaro")
        # The first card is a new window named by its key; later Enters refill it.
        rows.append(("Lexaro", run("Lexaro", [os.path.join(ldir, "Lexaro")], dict(os.environ),
                                   ldir, "^Mossfox Shell$", ["ctrl+a", "BackSpace"],
                                   lambda w, prev: prev or w, waitmap, args.settle)))
        peer = "/usr/bin/goldendict"
        if os.path.exists(peer):
            env = dict(os.environ, HOME=peer_home(root))
            # The peer indexes its dictionaries on its first start.
            proc = subprocess.Popen([peer], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            window("GoldenDict")
            time.sleep(10)
            proc.terminate()
            proc.wait()
            rows.append(("GoldenDict", run("GoldenDict", [peer], env, root, "GoldenDict",
                                           ["ctrl+l"], lambda w, prev: "GoldenDict", waitmap,
                                           args.settle)))
        else:
            print("cards.py: goldendict missing; scripts/deps.sh bench", file=sys.stderr)

    print("| program | first Enter to article painted (ms) | later Enters, median (ms) | of "
          "| Pss with the article shown (MB, processes) |")
    print("|---|---|---|---|---|")
    for name, (times, (pss, count)) in rows:
        later = [t for t in times[1:] if t is not None]
        first = "-" if times[0] is None else f"{times[0]:.0f}"
        med = f"{statistics.median(later):.0f}" if later else "-"
        print(f"| {name} | {first} | {med} | {len(later)} | {pss / 1024:.1f} ({count}) |")


if __name__ == "__main__":
    main()
