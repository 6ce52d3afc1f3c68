"""Cases of the desktop driver (qv_desktop.py) on the main window's place as
QV.INI's [Window] keys give it: the stored left, top, width and height are
the window's outer edges, so its frame, title bar and buttons stand there,
on the screen, never above it. Each prepare function lays the keys into the
base before the program starts; each case takes the program and the
driver's module (its helpers)."""
import os
import re
import time

# A forced place at the screen's top left corner, and a place far off to the
# right of every screen (it comes back to the left edge).
FORCED = {"ForcePosition": "1", "ForceLeft": "0", "ForceTop": "0", "ForceWidth": "900", "ForceHeight": "600"}
OFF_SCREEN = {"State": "0", "left": "5000", "top": "0", "width": "800", "height": "500"}


def forced_place(d):
    return lambda base: d.write_ini_keys(base, "Window", FORCED)


def off_screen_place(d):
    return lambda base: d.write_ini_keys(base, "Window", OFF_SCREEN)


def main_window_framed_where_stored(program, d, want):
    """The main window's frame, once it stands still, is `want` (x, y,
    width, height): its title bar on the screen above the client area."""
    frame = d.steady_frame(program.main.id)
    program.refresh()
    main = program.main
    d.note(f"main window frame {frame}, client {main.width}x{main.height}+{main.x}+{main.y}")
    failures = []
    if not d.on_screen(frame):
        failures.append(f"the frame {frame} is not on the screen {d.SCREEN}")
    if main.y <= frame[1]:
        failures.append(f"no title bar above the client area (client top {main.y}, frame top {frame[1]})")
    if tuple(frame) != tuple(want):
        failures.append(f"the frame stands at {frame}, not at the stored outer edges {want}")
    d.fail_with(failures)


def forced_main_window_place(program, d):
    main_window_framed_where_stored(program, d, (0, 0, 900, 600))


def off_screen_main_window_place(program, d):
    main_window_framed_where_stored(program, d, (0, 0, 800, 500))


# A place of the window's own in the middle of the screen, and how long the
# window manager is held before it frames the main window of a start: well
# past the program's own wait for its frame.
MIDDLE = {"State": "0", "left": "150", "top": "60", "width": "900", "height": "600"}
MIDDLE_FRAME = (150, 60, 900, 600)
LATE_FRAMING = 5.0


def middle_place(d):
    return lambda base: d.write_ini_keys(base, "Window", MIDDLE)


def stored_place(program):
    """QV.INI's [Window] State, left, top, width and height as the program
    left them (the names without regard to case, as the program reads them)."""
    path = next(os.path.join(program.base, f) for f in os.listdir(program.base) if f.lower() == "qv.ini")
    keys, inside = {}, False
    for line in open(path).read().splitlines():
        m = re.match(r"\s*\[(.*)\]", line)
        if m:
            inside = m.group(1).strip().lower() == "window"
        elif inside and "=" in line:
            name, value = line.split("=", 1)
            keys[name.strip().lower()] = value.strip()
    return tuple(keys.get(k) for k in ("state", "left", "top", "width", "height"))


def started_framed_late(program, d):
    """The program ended by File > Exit and started again on a desktop that
    frames its main window only LATE_FRAMING seconds after it exists."""
    d.DESKTOP.hold_window_manager()

    def created():
        time.sleep(LATE_FRAMING)
        d.DESKTOP.release_window_manager()

    try:
        program.restart(created)
    finally:
        d.DESKTOP.release_window_manager()


def late_framed_main_window_place(program, d, starts=3):
    """Started `starts` times on a desktop that frames the main window late:
    each time the frame stands where QV.INI placed it, and each end writes
    that place back unchanged (the window neither climbs nor grows)."""
    want = tuple(MIDDLE[k] for k in ("State", "left", "top", "width", "height"))
    failures = []

    def place_kept(what):
        stored = stored_place(program)
        d.note(f"{what}: [Window] {stored}")
        if stored != want:
            failures.append(f"{what} stored the place {stored}, not {want}")

    main_window_framed_where_stored(program, d, MIDDLE_FRAME)
    for n in range(1, starts + 1):
        started_framed_late(program, d)
        place_kept(f"the end before start {n}")
        try:
            main_window_framed_where_stored(program, d, MIDDLE_FRAME)
        except d.Failure as failure:
            failures.append(f"start {n} framed late: {failure}")
    program.restart()   # the last start framed late ends, and writes its place
    place_kept(f"the end of start {starts}")
    d.fail_with(failures)
