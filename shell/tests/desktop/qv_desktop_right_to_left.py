"""Cases of the desktop driver (qv_desktop.py) on lines drawn from right to
left with the mouse: with the trend line's extension "Right", a trend line
clicked first on the right and then on the left, and a regression line
clicked the same way, each show on the chart between their two points and
on past the rightmost, as the same lines drawn left to right. Each case
takes the program and the driver's module (its helpers). The screenshots are
kept in the folder QV_DESKTOP_SHOTS names, when it names one, to be looked
at."""

import os
import subprocess

# "LT" on the left tool panel, from the main window's client origin, shows
# the floating "Line Tools" panel; on it, from its client origin, "TL" and
# "RL" start the trend and the regression tools.
SHOW_LINE_TOOLS = (15, 170)
TREND_BUTTON = (12, 12)
REGRESSION_BUTTON = (158, 12)
# The chart window as it opens: two points in its price pane, and the rows
# of the pane below its bar panel (from the main window's client origin).
PANE_RIGHT_POINT = (470, 200)
PANE_LEFT_POINT = (170, 330)
PANE_ROWS = (135, 372)
# The colours the tools draw in (the options' defaults): the trend line red,
# the regression line and its bands teal.
TREND_RGB = (255, 0, 0)
REGRESSION_RGB = (0, 128, 128)


def trend_extension_right(d):
    """The trend line's extension "Right" in the base's QvDesk.Ini."""
    return lambda base: d.write_ini_keys(base, "TrendOptions", {"Extension": "Right"}, "QvDesk.Ini")


def shot(d, name):
    """The whole screen, kept as `name`.png where QV_DESKTOP_SHOTS names."""
    folder = os.environ.get("QV_DESKTOP_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        d.run("import", "-window", "root", os.path.join(folder, name + ".png"), check=False)


def screen_rows(d, x, top, bottom):
    """The colours of the screen's column x from `top` to `bottom`, as
    (r, g, b) triples."""
    raw = subprocess.run(["import", "-window", "root", "-crop", f"1x{bottom - top}+{x}+{top}", "-depth", "8", "rgb:-"],
                         capture_output=True, timeout=4 * d.WAIT).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def columns_inked(d, xs, top, bottom, rgb):
    """Those of the screen's columns `xs` that show colour `rgb` between
    `top` and `bottom`."""
    return [x for x in xs if rgb in screen_rows(d, x, top, bottom)]


def press(d, window, place):
    d.click(window.x + place[0], window.y + place[1])
    d.settle(0.4)


def drag_right_to_left(program, d, clicks):
    """Clicks at the client points `clicks` in turn, the mouse moved to each
    as a hand does (first a little beside it, then onto it)."""
    m = program.main
    for x, y in clicks:
        d.move(m.x + x + 12, m.y + y - 6)
        d.settle(0.2)
        d.move(m.x + x, m.y + y)
        d.settle(0.2)
        d.click(m.x + x, m.y + y)
        d.settle(0.4)


def lines_drawn_right_to_left(program, d):
    """A trend line with the "Right" extension drawn from right to left, then
    a regression line drawn from right to left, each with the line-tools
    panel's button and clicks in the chart: each shows in its colour between
    its two clicks and on to the right of the right one."""
    program.open_chart()
    program.refresh()
    press(d, program.main, SHOW_LINE_TOOLS)
    panel = d.wait_for('"Line Tools"', lambda: d.titled("^Line Tools$"))[0]
    d.note(f"Line Tools panel {panel}")
    shot(d, "right-to-left-0-panel")
    # Right click first, left click second: the points of both lines.
    right, left = PANE_RIGHT_POINT, PANE_LEFT_POINT
    m = program.main
    top, bottom = m.y + PANE_ROWS[0], m.y + PANE_ROWS[1]
    between = [m.x + left[0] + (right[0] - left[0]) * k // 6 for k in range(1, 6)]
    beyond = [m.x + right[0] + k for k in (15, 30, 45)]
    failures = []
    for name, button, rgb, clicks in (("trend", TREND_BUTTON, TREND_RGB, [right, left]),
                                      ("regression", REGRESSION_BUTTON, REGRESSION_RGB, [right, left, left])):
        before_between = columns_inked(d, between, top, bottom, rgb)
        before_beyond = columns_inked(d, beyond, top, bottom, rgb)
        press(d, panel, button)
        drag_right_to_left(program, d, clicks)
        if name == "trend":
            # The trend tool waits for the next line; the right button ends it.
            d.click(m.x + left[0], m.y + left[1], button=3)
        d.settle(0.6)
        shot(d, f"right-to-left-{name}")
        now_between = columns_inked(d, between, top, bottom, rgb)
        now_beyond = columns_inked(d, beyond, top, bottom, rgb)
        d.note(f"{name}: inked between {before_between} -> {now_between}, beyond {before_beyond} -> {now_beyond}")
        if len(set(now_between) - set(before_between)) < 3:
            failures.append(f"the {name} line drawn right to left shows in only {now_between} of the columns "
                            f"{between} between its points")
        if len(set(now_beyond) - set(before_beyond)) < 2:
            failures.append(f"the {name} line drawn right to left does not go on past its right point "
                            f"(columns {now_beyond} of {beyond})")
    d.fail_with(failures)
