"""What the side-by-side benchmarks share: the programs' folders, the peer's settings,
keys pressed to a window painted, and the memory of a process with its children."""
import argparse
import contextlib
import os
import shutil
import subprocess
import sys

DICTS = ["mueller7", "freedict-eng-rus", "gcide", "wn"]
DICTD = "/usr/share/dictd"


def program_copy(root, bin_dir, name):
    """A copy of the program's folder (settings are written there), dictionaries linked."""
    target = os.path.join(root, name)
    shutil.copytree(bin_dir, target, symlinks=True, ignore=shutil.ignore_patterns("dicts", "*.ini"))
    os.symlink(os.path.abspath(os.path.join(bin_dir, "dicts")), os.path.join(target, "dicts"))
    for sets in ("LexaroDicts.ini", "GlancerDicts.ini"):
        src = os.path.join(bin_dir, sets)
        if os.path.exists(src):
            shutil.copy(src, target)
    return target


def peer_home(root, **preferences):
    """A home for the peer (GoldenDict) with the dictd files of the four dictionaries.
    Its background work that our programs do not do (full-text indexing, update checks,
    hotkeys, tray) is off unless a preference turns it on."""
    dicts = os.path.join(root, "peer-dicts")
    home = os.path.join(root, "peer-home")
    os.makedirs(dicts)
    os.makedirs(os.path.join(home, ".goldendict"))
    for d in DICTS:
        for ext in (".index", ".dict.dz"):
            os.symlink(os.path.join(DICTD, d + ext), os.path.join(dicts, d + ext))
    prefs = dict(enableTrayIcon=0, startToTray=0, checkForNewReleases=0, enableMainWindowHotkey=0,
                 enableClipboardHotkey=0, enableScanPopup=0)
    prefs.update(preferences)
    lines = "".join(f"  <{k}>{v}</{k}>\n" for k, v in prefs.items())
    with open(os.path.join(home, ".goldendict", "config"), "w") as f:
        f.write(f"""<config>
 <paths><path recursive="0">{dicts}</path></paths>
 <preferences>
{lines}  <fullTextSearch><enabled>0</enabled></fullTextSearch>
 </preferences>
</config>
""")
    return home


def keys_to_paint(waitmap, title, *keys):
    """Milliseconds from the last of keys to a window named like title first shown or
    painted, and to its last paint before a quiet spell; None when nothing showed."""
    r = subprocess.run([waitmap, "--keys", title, *keys], capture_output=True, text=True)
    if r.returncode != 0:
        return None
    first, last = r.stdout.split()
    return float(first), float(last)


def memory(pid):
    """VmRSS and Pss of one process, in KiB (Pss None where the kernel lacks it)."""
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


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def tree_pss(pid):
    """Pss of the process and all under it (a browser engine's helpers), in KiB, and how
    many processes that is."""
    total, count = 0, 0
    for p in descendants(pid):
        try:
            total += memory(p)[1] or 0
            count += 1
        except OSError:
            pass
    return total, count


@contextlib.contextmanager
def started(argv, env, cwd):
    """The program running for the with block; ended (terminated, killed after 10 s) after."""
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        yield proc
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


def arguments(script, wrapper):
    """The options both side-by-side scripts take; exits unless there is an X display."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--waitmap", default="build/bench/waitmap")
    ap.add_argument("--settle", type=float, default=3.0)
    # Where the chord is pressed: xev with the word put on the clipboard by xclip, or a
    # Qt line edit holding the word selected, which copies it at the first Ctrl+C.
    ap.add_argument("--source", choices=["xclip", "qt"], default="xclip")
    ap.add_argument("--lineedit", default="build/tests/e2e_lineedit")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit(f"{script}: needs an X display; use {wrapper}")
    args.waitmap = os.path.abspath(args.waitmap)
    return args
