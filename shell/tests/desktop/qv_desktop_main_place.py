"""Cases of the desktop driver (qv_desktop.py) on the main window's place as
QV.INI's [Window] keys give it: the stored left, top, width and height are
the window's outer edges, so its frame, title bar and buttons stand there,
on the screen, never above it. Each prepare function lays the keys into the
base before the program starts; each case takes the program and the
driver's module (its helpers)."""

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
