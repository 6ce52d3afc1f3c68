"""Cases of the desktop driver (qv_desktop.py) on a chart that cannot open:
New Chart on a chart whose price file or price-database folder is missing
tells it in the log and leaves no chart window and no question behind; the
next New Chart opens a chart whose commands work. Each case takes the
program and the driver's module (its helpers)."""

import ctypes
import os
import shutil
import sqlite3
import time

# The demo portfolio's charts (qvdemo): "Bolt Motors" reads the second price
# file of demo/prices, "Falcon Energy" a security of demo/kalvexion.
MISSING_FILE_CHART = "Bolt"
MISSING_FILE = os.path.join("demo", "prices", "f002.dta")
MISSING_FOLDER_CHART = "Falcon"
MISSING_FOLDER = os.path.join("demo", "kalvexion")


def missing_price_file_and_folder(base):
    """Bolt Motors' price file and Falcon Energy's price-database folder
    taken away before the program starts. The charts of a copied base read
    the folders of the base it was copied from (their records name them
    whole): these two are pointed at this base's own copies first, which
    then lose the file and the folder."""
    with sqlite3.connect(os.path.join(base, "db", "Charts.cds")) as db:
        for chart, folder in (("Bolt Motors", os.path.dirname(MISSING_FILE)), ("Falcon Energy", MISSING_FOLDER)):
            db.execute('UPDATE "Charts" SET "Dir" = ? WHERE "Name" = ?', (os.path.join(base, folder), chart))
    os.remove(os.path.join(base, MISSING_FILE))
    shutil.rmtree(os.path.join(base, MISSING_FOLDER))


def clipboard_text(timeout=5.0):
    """The text the X clipboard holds, asked of its owner as any X program
    asks for it: converted to UTF8_STRING into a property of a window of our
    own. "" when no answer comes within `timeout`."""
    x = ctypes.CDLL("libX11.so.6")
    ulong, vp = ctypes.c_ulong, ctypes.c_void_p
    x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = vp, [ctypes.c_char_p]
    x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = ulong, [vp]
    x.XCreateSimpleWindow.restype = ulong
    x.XCreateSimpleWindow.argtypes = [vp, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_uint, ulong, ulong]
    x.XInternAtom.restype, x.XInternAtom.argtypes = ulong, [vp, ctypes.c_char_p, ctypes.c_int]
    x.XConvertSelection.argtypes = [vp, ulong, ulong, ulong, ulong, ulong]
    x.XFlush.argtypes = x.XPending.argtypes = x.XCloseDisplay.argtypes = [vp]
    x.XNextEvent.argtypes = [vp, vp]
    x.XGetWindowProperty.argtypes = [vp, ulong, ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ulong,
                                     ctypes.POINTER(ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ulong),
                                     ctypes.POINTER(ulong), ctypes.POINTER(vp)]
    x.XFree.argtypes = [vp]
    display = x.XOpenDisplay(None)
    if not display:
        return ""
    try:
        window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
        clipboard = x.XInternAtom(display, b"CLIPBOARD", 0)
        utf8 = x.XInternAtom(display, b"UTF8_STRING", 0)
        into = x.XInternAtom(display, b"QV_DESKTOP_CLIPBOARD", 0)
        x.XConvertSelection(display, clipboard, utf8, into, window, 0)
        x.XFlush(display)
        selection_notify = 31
        event = (ctypes.c_long * 24)()   # an XEvent's 192 bytes
        end = time.monotonic() + timeout
        while True:
            if x.XPending(display):
                x.XNextEvent(display, event)
                if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == selection_notify:
                    break
            elif time.monotonic() > end:
                return ""
            else:
                time.sleep(0.05)
        kind, form, count, left, data = ulong(), ctypes.c_int(), ulong(), ulong(), vp()
        if x.XGetWindowProperty(display, window, into, 0, 1 << 20, 1, 0, ctypes.byref(kind), ctypes.byref(form),
                                ctypes.byref(count), ctypes.byref(left), ctypes.byref(data)) != 0 or not data:
            return ""
        try:
            return ctypes.string_at(data, count.value).decode("utf-8", "replace") if form.value == 8 else ""
        finally:
            x.XFree(data)
    finally:
        x.XCloseDisplay(display)


def log_text(d):
    """What the log window ("QV Log") shows, copied as a user copies it: a
    click into its text, Ctrl+A, Ctrl+C; then the window closed by its
    "Close". None when no log window shows."""
    shown = d.poll(lambda: d.titled("^QV Log$"), 5)
    if not shown:
        return None
    d.settle(0.5)
    log = d.titled("^QV Log$")[0]
    d.run("xdotool", "windowactivate", "--sync", log.id, check=False)
    d.click(log.x + log.width // 2, log.y + log.height // 2)
    d.key("ctrl+a", "ctrl+c")
    d.settle(0.3)
    text = clipboard_text()
    # "Close", the last button of the row along its top.
    d.click(log.x + log.width - 40, log.y + 18)
    d.wait_for("the log window to close", lambda: not d.titled("^QV Log$"))
    d.settle(0.3)
    return text


def new_chart_of(program, d, typed):
    """Ctrl+N; in "Load a Data File" the chart whose name begins with `typed`
    (typed into the charts list, which has the keyboard), then Return."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("ctrl+n")
    d.wait_for('"Load a Data File"', lambda: d.titled("^Load a Data File$"))
    d.settle()
    d.run("xdotool", "type", "--delay", "80", typed)
    d.settle(0.5)
    d.key("Return")
    d.wait_for("the dialog to close", lambda: not d.titled("^Load a Data File$"))


def setups_submenu_opens(program, d):
    """Whether Chart > Setups opens its submenu (Alt+C, then S): it does only
    while the active chart window holds a chart."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("alt+c")
    menu = d.wait_for("the Chart menu", d.popups)[0]
    d.settle(0.3)
    d.key("s")
    opened = d.poll(lambda: [p for p in d.popups() if (p.x, p.y) != (menu.x, menu.y)], 3)
    for _ in range(3):
        if not d.popups():
            break
        d.key("Escape")
        d.settle(0.2)
    return bool(opened)


def chart_that_cannot_open_leaves_nothing(program, d):
    """New Chart on "Bolt Motors", whose price file is missing, and on
    "Falcon Energy", whose price-database folder is missing: the log tells
    which file or folder did not open, no question comes, no chart window
    remains (the work area shows as before). Then New Chart on "Acme
    Industries" opens one chart, whose Chart > Setups opens."""
    failures = []
    base = os.path.join(program.folder, "base")
    empty = program.chart_shot()
    for typed, missing in ((MISSING_FILE_CHART, os.path.join(base, MISSING_FILE)),
                           (MISSING_FOLDER_CHART, os.path.join(base, MISSING_FOLDER))):
        what = f"New Chart on {typed}"
        new_chart_of(program, d, typed)
        text = log_text(d)
        if text is None:
            failures.append(f"{what}: no log window told it")
        elif missing not in text:
            failures.append(f"{what}: the log does not name {missing}: {text!r}")
        d.note(f"{what}: log {text!r}")
        if d.poll(lambda: d.titled("^Quovane$"), 3):
            failures.append(f"{what}: a question came")
            d.next_question("alt+c", "the question")
        if d.chart_close_box(program):
            failures.append(f"{what}: a chart window remains")
        if d.settled_shot(program) != empty:
            failures.append(f"{what}: the work area changed")
    # The dialog remembers the chart chosen last: Acme Industries is typed.
    new_chart_of(program, d, "Acme")
    try:
        d.wait_for("the chart", lambda: program.chart_shot() != empty)
    except d.Failure:
        failures.append("the next New Chart showed no chart")
    d.settle(1.0)
    if d.titled("^QV Log$"):
        failures.append("the next New Chart told something in the log")
    if not d.chart_close_box(program):
        failures.append("the next New Chart opened no chart window")
    if not setups_submenu_opens(program, d):
        failures.append("Chart > Setups does not open after the next New Chart")
    d.fail_with(failures)
