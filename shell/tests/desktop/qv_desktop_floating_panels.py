"""A case of the desktop driver (qv_desktop.py) on the main window's
floating panels: the window manager minimizes a window together with the
window it stands over, so a panel it would minimize takes the main window
along. The case takes the program and the driver's module (its helpers)."""
import re

# Each panel by its title and the button that shows it, from the main
# window's client origin at the program's first size: "LT" (the left
# panel's first button of its seventh row), "WB" on the swings' bar and
# "P-T" at the end of the Fib Time bar.
PANELS = (("Line Tools", (15, 170)), ("Wave Bands", (334, 33)), ("Time and Price", (840, 33)))
# A frame's title bar, from the frame's top left corner: a point to drag
# it by, and its close box from the frame's top right corner.
TITLE_POINT = (40, 9)
CLOSE_BOX = (-10, 9)
DRAG = (60, 40)


def minimized(d, window_id):
    state = d.run("xprop", "-id", window_id, "_NET_WM_STATE", "WM_STATE", check=False)
    return "_NET_WM_STATE_HIDDEN" in state or "Iconic" in state


def stacked_over(d, window_id, under_id):
    """Whether the window manager stacks `window_id` over `under_id`."""
    ids = [int(i, 16) for i in re.findall(r"0x[0-9a-f]+", d.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING"))]
    top, under = int(window_id), int(under_id)
    return top in ids and under in ids and ids.index(top) > ids.index(under)


def line_tools_and_other_panels_offer_no_minimizing(program, d):
    """The floating panels "Line Tools", "Wave Bands" and "Time and Price",
    each shown by its button: the window manager offers no minimizing of it,
    while it offers moving and closing it; asked to minimize it (as its
    title bar's button would), it leaves the main window up, neither hidden
    nor minimized; the panel stands over the main window, moves by its title
    bar and goes by its close box."""
    program.open_chart()
    program.refresh()
    failures = []
    for title, (x, y) in PANELS:
        main = program.main
        d.click(main.x + x, main.y + y)
        panel = d.wait_for(f'"{title}"', lambda: d.titled(f"^{title}$"))[0]
        frame = d.steady_frame(panel.id)
        d.note(f"{title} frame {frame}")
        allowed = d.run("xprop", "-id", panel.id, "_NET_WM_ALLOWED_ACTIONS", check=False)
        if "_NET_WM_ACTION_MINIMIZE" in allowed:
            failures.append(f"the window manager offers to minimize {title}: {allowed.strip()}")
        for action in ("_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"):
            if action not in allowed:
                failures.append(f"the window manager does not offer {action} for {title}: {allowed.strip()}")
        # Over the main window also while that is the active one.
        d.run("xdotool", "windowactivate", "--sync", main.id)
        if d.transient_for(panel) != int(main.id) or not d.poll(lambda: stacked_over(d, panel.id, main.id), 2):
            failures.append(f"{title} does not stand over the active main window")
        # The request a minimize button sends; the window manager answers it at once.
        d.run("xdotool", "windowminimize", panel.id)
        if d.poll(lambda: minimized(d, main.id), 2):
            failures.append(f"minimizing {title} minimized the main window")
            break
        if minimized(d, panel.id):
            continue   # a panel minimized alone leaves the main window be; nothing more to try on it
        d.note(f"{title} asked to minimize")
        # In steps, each given a moment: the window manager takes the drag up from the pointer's moves.
        d.run("xdotool", "mousemove", str(frame[0] + TITLE_POINT[0]), str(frame[1] + TITLE_POINT[1]),
              "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
              *[a for _ in range(4) for a in ("mousemove_relative", "--", str(DRAG[0] // 4), str(DRAG[1] // 4),
                                              "sleep", "0.1")],
              "mouseup", "1")
        moved = (frame[0] + DRAG[0], frame[1] + DRAG[1])
        if not d.poll(lambda: d.frame_of(d.Window(panel.id))[:2] == moved, 5):
            failures.append(f"{title} dragged by its title bar from {frame[:2]} by {DRAG} "
                            f"stands at {d.steady_frame(panel.id)[:2]}")
        frame = d.steady_frame(panel.id)
        d.click(frame[0] + frame[2] + CLOSE_BOX[0], frame[1] + CLOSE_BOX[1])
        if not d.poll(lambda: not d.titled(f"^{title}$"), 5):
            failures.append(f"{title} stays after a click on its close box")
    state = d.run("xprop", "-id", program.main.id, "_NET_WM_STATE", "WM_STATE", check=False)
    if minimized(d, program.main.id):
        failures.append(f"the main window is minimized: {state.strip()}")
    d.fail_with(failures)
