#!/usr/bin/env python3
"""One text entry of GTK 3 or Tk, as the source window of the key chord tests; both copy
on Ctrl+C. Usage: entry.py gtk|tk TITLE"""
import sys

kind, title = sys.argv[1], sys.argv[2]
if kind == "gtk":
    import gi

    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk

    window = Gtk.Window(title=title)
    window.add(Gtk.Entry())
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()
else:
    import tkinter

    root = tkinter.Tk()
    root.title(title)
    entry = tkinter.Entry(root, width=30)
    entry.pack()
    entry.focus_set()
    root.mainloop()
