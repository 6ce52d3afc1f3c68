"""Cases of the desktop driver (qv_desktop.py) on the bars a chart window
shows when its workspace opens again. Each case takes the program and the
driver's module (its helpers)."""

import xml.etree.ElementTree as ET


def stored_range(path):
    """The first and last visible bar the workspace file stores for its chart."""
    box = next(ET.parse(path).getroot().iter("chartbox"))
    return int(box.get("firstVisibleBar", "-1")), int(box.get("lastVisibleBar", "-1"))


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
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("alt+k")
    d.wait_for("the Workspaces menu", d.popups)
    d.settle(0.2)
    d.key("c")
    d.answer_no_to_saving()
    d.wait_for("the chart window to close", lambda: d.chart_close_box(program) is None)
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("ctrl+o")
    d.wait_for('"Open Workspace"', lambda: d.titled("^Open Workspace$"))
    d.settle(0.5)
    d.key("Return")
    d.wait_for("the dialog to close", lambda: not d.titled("^Open Workspace$"))
    d.wait_for("the chart again", lambda: d.chart_close_box(program))
    d.settle(1.5)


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
