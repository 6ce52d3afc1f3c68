"""Cases of the desktop driver (qv_desktop.py) on the bars a chart window
shows when its workspace opens again, and on the picture a maximized chart
is captured in. Each case takes the program and the driver's module (its
helpers); a prepare function lays keys into the base before the program
starts."""

import os
import re
import struct
import time
import xml.etree.ElementTree as ET


def stored_range(path):
    """The first and last visible bar the workspace file stores for its chart."""
    box = next(ET.parse(path).getroot().iter("chartbox"))
    return int(box.get("firstVisibleBar", "-1")), int(box.get("lastVisibleBar", "-1"))


# What a chart's element stores of its range: the bars in view, and the
# first bar's date and the bar count they count from.
RANGE_ATTRIBUTES = ("firstVisibleBar", "lastVisibleBar", "firstBarF", "barCount")


def stored_ranges(path):
    """The range every chart of the workspace file stores, in its order, as
    the file's own bytes: each range attribute as written."""
    with open(path, "rb") as f:
        text = f.read()

    def written(tag, name):
        found = re.search(rb"\b" + name.encode() + rb'="[^"]*"', tag)
        return found.group(0).decode() if found else f"no {name}"

    return [tuple(written(tag, name) for name in RANGE_ATTRIBUTES)
            for tag in re.findall(rb"<chartbox\b[^>]*>", text)]


def save_with_ctrl_s(program, d, path, what):
    """Ctrl+S, waited for until the file is written again."""
    import os
    before = os.stat(path).st_mtime_ns
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("ctrl+s")
    d.wait_for(f"the workspace saved {what}", lambda: os.stat(path).st_mtime_ns != before)
    d.settle(0.5)


def close_and_open_again(program, d):
    """Workspaces > "Close Workspace" by its letters, then Ctrl+O and Return
    on the workspace the dialog offers."""
    close_workspace(program, d, answer_no=True)
    offer_last_workspace(program, d)
    d.wait_for("the chart again", lambda: d.chart_close_box(program))
    d.settle(1.5)


def close_workspace(program, d, answer_no=False):
    """Workspaces > "Close Workspace" by its letters (with `answer_no`, the
    question whether to save it answered No when it comes); waited for
    until the caption names no workspace."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("alt+k")
    d.wait_for("the Workspaces menu", d.popups)
    d.settle(0.2)
    d.key("c")
    if answer_no:
        d.answer_no_to_saving()
    d.wait_for("the workspace to close", lambda: d.titled(d.MAIN_TITLE + r".* - Untitled$"))
    d.settle(0.5)


def offer_last_workspace(program, d):
    """Ctrl+O and Return on the workspace the dialog offers (the last one)."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("ctrl+o")
    d.wait_for('"Open Workspace"', lambda: d.titled("^Open Workspace$"))
    d.settle(0.5)
    d.key("Return")
    d.wait_for("the dialog to close", lambda: not d.titled("^Open Workspace$"))


def reopened_chart_keeps_its_bars(program, d):
    """A chart with a Fibonacci retracement drawn with the "R" button and two
    clicks (its column of price labels shows), saved as a workspace with
    "Save Workspace As...". The workspace closed and opened again, twice,
    saved with Ctrl+S each time: the file stores the first and last visible
    bar it stored at first, and the price pane shows what it showed."""
    program.open_chart()
    bare = d.price_pane_shot(program)
    x, y = d.ret_button(program)
    d.click(x, y)
    d.settle(0.5)
    program.refresh()
    m = program.main
    d.click(m.x + 150, m.y + 160)
    d.move(m.x + 300, m.y + 200)
    d.settle(0.2)
    d.click(m.x + 400, m.y + 230)
    d.wait_for("the retracement on the chart", lambda: d.price_pane_shot(program) != bare)
    d.key("Escape")   # the tool waits for the next retracement: put away
    d.settle(1.0)

    name = "ranges"
    path = d.save_workspace_as(program, name, caption=False)
    stored = stored_range(path)
    d.note(f"stored bars {stored}")
    if stored[0] < 1 or stored[0] >= stored[1]:
        raise d.Failure(f"the workspace stores no visible range: {stored}")
    shown = d.price_pane_shot(program)
    failures = []
    for opening in (1, 2):
        close_and_open_again(program, d)
        if not d.poll(lambda: d.price_pane_shot(program) == shown, 5):
            failures.append(f"opening {opening}: the price pane shows other bars than before")
        save_with_ctrl_s(program, d, path, f"after opening {opening}")
        again = stored_range(path)
        d.note(f"opening {opening}: stored bars {again}")
        if again != stored:
            failures.append(f"opening {opening}: the workspace stores bars {again[0]}..{again[1]}, "
                            f"not {stored[0]}..{stored[1]}")
    d.fail_with(failures)


# ---- a maximized chart in a main window that is not maximized ----

# The main window's frame, not maximized, and the last workspace opened at
# every start.
NORMAL_MAIN = {"State": "0", "left": "80", "top": "60", "width": "1000", "height": "700"}


def normal_main_opening_last(d):
    def prepare(base):
        d.write_ini_keys(base, "Window", NORMAL_MAIN)
        d.write_ini_keys(base, "Open", {"OpenLast": "1"})
    return prepare


def maximize_active_chart(program, d):
    """The active chart window maximized as the user does it: a double click
    on its title bar."""
    x, y = d.wait_for("the chart window's title bar", lambda: d.chart_close_box(program))
    d.run("xdotool", "mousemove", str(x - 200), str(y), "click", "--repeat", "2", "--delay", "100", "1")
    d.wait_for("the chart window maximized", lambda: d.chart_close_box(program) is None)
    d.settle(1.0)


def maximized_chart_workspace(program, d, far):
    """A chart opened (Ctrl+N, Return) and maximized, saved as a workspace
    with "Save Workspace As..."; with `far`, a chart window larger than the
    main window's chart area stands before it in the workspace (as one
    left by a larger main window), stored so in the file while the
    workspace is closed, and the workspace opened again. The file's path."""
    program.open_chart()
    if far:
        program.open_chart()
    maximize_active_chart(program, d)
    name = "far" if far else "maximized"
    path = d.save_workspace_as(program, name, caption=False)
    if far:
        close_workspace(program, d)
        text = open(path).read()
        first = re.search(r"<chart\b[^>]*>", text)
        element = first.group(0)
        for attribute, value in (("left", "0"), ("top", "0"), ("width", "1400"), ("height", "900"),
                                 ("windowStatus", "0")):
            element = re.sub(rf'\b{attribute}="[^"]*"', f'{attribute}="{value}"', element)
        text = text[:first.start()] + element + text[first.end():]
        with open(path, "w") as f:
            f.write(text)
        open_workspace(program, d, path)
        save_with_ctrl_s(program, d, path, "with the window past the chart area")
    d.note(f"stored bars {stored_ranges(path)}")
    return path


def open_workspace(program, d, path):
    """The last workspace, `path`, opened with Ctrl+O and Return; waited for
    until the caption names it."""
    offer_last_workspace(program, d)
    wait_until_open(d, path)


def wait_until_open(d, path):
    name = re.escape(os.path.splitext(os.path.basename(path))[0])
    d.wait_for("the workspace open", lambda: d.titled(d.MAIN_TITLE + rf".* - {name}$"))
    d.settle(0.8)


def stored_each_time(program, d, path, rounds, how, again):
    """`rounds` times: `again` opens the workspace anew (the program started
    again, or the workspace closed and opened), Ctrl+S saves it; the file
    stores every chart's first and last visible bar as it stored them first."""
    stored = stored_ranges(path)
    failures = []
    for n in range(1, rounds + 1):
        again()
        save_with_ctrl_s(program, d, path, f"after {how} {n}")
        now = stored_ranges(path)
        d.note(f"{how} {n}: stored bars {now}")
        if now != stored:
            failures.append(f"{how} {n}: the workspace stores bars {now}, not {stored}")
    d.fail_with(failures)


def start_framed_late(program, d, path):
    """The program ended and started again (its last workspace opening), on
    a desktop that frames its window only a moment after the window shows."""
    d.DESKTOP.hold_window_manager()

    def created():
        time.sleep(0.5)
        d.DESKTOP.release_window_manager()

    try:
        program.restart(created)
    finally:
        d.DESKTOP.release_window_manager()
    wait_until_open(d, path)


def maximized_chart_keeps_its_bars_at_every_start(program, d, far=False):
    """A maximized chart in a main window that is not maximized (among
    windows past the chart area with `far`), its workspace opened by the
    program at every start: ten starts on a desktop that frames the main
    window late, each saved with Ctrl+S: the file stores the bars it stored
    first each time."""
    path = maximized_chart_workspace(program, d, far)
    stored_each_time(program, d, path, 10, "start", lambda: start_framed_late(program, d, path))


def maximized_chart_keeps_its_bars_at_every_opening(program, d, far=False):
    """The same workspace closed and opened again ten times (Workspaces >
    "Close Workspace", Ctrl+O), each saved with Ctrl+S."""
    path = maximized_chart_workspace(program, d, far)

    def close_and_open():
        close_workspace(program, d)
        open_workspace(program, d, path)

    stored_each_time(program, d, path, 10, "opening", close_and_open)


# ---- a maximized chart captured at another size ----

# A main window whose chart area is smaller than the picture chosen.
SMALL_MAIN = {"State": "0", "left": "80", "top": "60", "width": "700", "height": "560"}

def gif_size(path):
    """The width and height a GIF file's header gives."""
    with open(path, "rb") as f:
        header = f.read(10)
    if header[:3] != b"GIF":
        raise ValueError(f"{path} is no GIF file")
    return struct.unpack("<HH", header[6:10])


def maximized_chart_captured_at_another_size(program, d):
    """A maximized chart in a main window whose chart area is smaller than
    800 x 600, F7, "Window Size..." given 800 and 600, "Capture" and a file
    name: the file is 800 x 600, and the chart window stays maximized with
    the picture it showed."""
    program.open_chart()
    maximize_active_chart(program, d)
    shown = d.settled_shot(program)
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("F7")
    setup = d.wait_for('"Capture or Print"', lambda: d.titled("^Capture or Print$"))[0]
    d.settle(0.5)
    # "Window Size..." stands at the box's bottom left.
    d.click(setup.x + 45, setup.y + setup.height - 22)
    d.wait_for('"Window Size"', lambda: d.titled("^Window Size$"))
    d.settle(0.5)
    d.key("ctrl+a")
    d.run("xdotool", "type", "800")
    d.key("Tab")
    d.key("ctrl+a")
    d.run("xdotool", "type", "600")
    d.key("Return")
    d.wait_for("the size box to close", lambda: not d.titled("^Window Size$"))
    d.settle(0.5)
    d.key("Return")   # "Capture", the default button
    d.wait_for("the file dialog", lambda: d.titled("^Chart Capture"))
    d.settle(0.5)
    target = os.path.join(program.base, "sized.gif")
    d.key("ctrl+a")
    d.run("xdotool", "type", target)
    d.key("Return")
    d.wait_for("the capture file", lambda: os.path.exists(target) and os.path.getsize(target) > 10)
    d.settle(0.5)
    failures = []
    size = gif_size(target)
    d.note(f"captured {size[0]} x {size[1]}")
    if size != (800, 600):
        failures.append(f"the file is {size[0]} x {size[1]}, not the 800 x 600 chosen")
    if d.chart_close_box(program) is not None:
        failures.append("the chart window is no longer maximized")
    if not d.poll(lambda: d.settled_shot(program) == shown, 5):
        failures.append("the chart shows another picture than before the capture")
    d.fail_with(failures)
