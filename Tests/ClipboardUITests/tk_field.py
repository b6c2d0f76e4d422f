#!/usr/bin/env python3
# A user's small Tk program: one window with a text field.
#
#   tk_field.py <class name> [--copy-unshown <text>]
#
# Prints "window <id>" once shown (the window the window manager manages) and "text <content>"
# whenever the field changes; reads "copy <text>" from its input (the program puts the text on
# the clipboard itself and prints "copied"). With --copy-unshown it copies the text at once and
# prints "copied", and never shows its window.
import sys
import tkinter


def say(line):
    print(line, flush=True)


root = tkinter.Tk(className=sys.argv[1] if len(sys.argv) > 1 else "Tk")
unshown = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--copy-unshown" else None
if unshown is not None:
    root.withdraw()
root.title("alan")
content = tkinter.StringVar()
field = tkinter.Entry(root, textvariable=content, width=40)
field.pack()
field.focus_set()
content.trace_add("write", lambda *_: say("text " + content.get()))


def command(source, _mask):
    line = source.readline()
    if not line:
        root.destroy()
        return
    line = line.rstrip("\n")
    if line.startswith("copy "):
        root.clipboard_clear()
        root.clipboard_append(line[5:])
        root.update()
        say("copied")


root.createfilehandler(sys.stdin, tkinter.READABLE, command)


def shown():
    root.update_idletasks()
    say("window %d" % int(root.wm_frame(), 16))


if unshown is not None:
    root.clipboard_clear()
    root.clipboard_append(unshown)
    root.update()
    say("copied")
else:
    root.after(200, shown)
root.mainloop()
