"""Cases of the desktop driver (qv_desktop.py) on the panes a report puts
under a chart and on what the chart's close asks for them: the question
comes when the workspace would be written otherwise, and only then. Each
case takes the program and the driver's module (its helpers)."""

import os
import sqlite3

QUESTION = "^Quovane$"
STORED_NUMBER = 7


def stored_histogram(base):
    """A saved time histogram of the chart Ctrl+N opens first (chart 1),
    in the tables of the base's data folder, for the pane's Time Reports to
    load."""
    folder = os.path.join(base, "db")
    with sqlite3.connect(os.path.join(folder, "HISTGRMS.cds")) as db:
        db.execute('INSERT INTO "HISTGRMS" VALUES (?, ?, ?, ?, ?)', (STORED_NUMBER, "Stored", 1, 0, 0.0))
    with sqlite3.connect(os.path.join(folder, "HSTSCORS.cds")) as db:
        db.executemany('INSERT INTO "HSTSCORS" VALUES (?, ?, ?)',
                       [(STORED_NUMBER, 46300.0, 10), (STORED_NUMBER, 46320.0, 30), (STORED_NUMBER, 46340.0, 20)])


def workspace_again(program, d):
    """Ctrl+O and Return: the workspace saved last opens again."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("ctrl+o")
    d.wait_for('"Open Workspace"', lambda: d.titled("^Open Workspace$"))
    d.settle(0.5)
    d.key("Return")
    d.wait_for("the dialog to close", lambda: not d.titled("^Open Workspace$"))
    d.wait_for("the chart again", lambda: d.chart_close_box(program))
    d.settle(1.0)


def file_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def pane_popup(program, d):
    """A right click on the time-study pane under the chart, found from the
    chart window's close box (the window opens again at the size it was
    saved with, its pane below the price pane): its popup menu."""
    box = d.chart_close_box(program)
    if not box:
        raise d.Failure("the chart window's close box was not found")
    d.click(box[0] - 200, box[1] + 200, button=3)
    return d.wait_for("the pane's popup menu", d.popups)


def report_panes_asked_for(program, d):
    """A chart with its automatic swings ("Au"), its workspace saved; then
    Reports > Time Rhythm Zone, Ok: a TRZ pane under the chart. The chart
    window's close box asks whether to save the workspace first; Yes writes
    the pane into the file. The workspace opened again (Ctrl+O), the pane's
    popup > Time Bands, and the Time Bands window's Cancel: the close box
    then asks nothing. Opened once more: the pane's popup > Time Reports...,
    the Dynamic Time Projection histogram saved before (stored_histogram)
    chosen, Load: the close box asks, and Yes writes the histogram in place
    of the report it replaced."""
    edges = d.chart_with_swings(program)
    path = d.save_workspace_as(program, "panes")
    failures = []

    # The TRZ pane, asked for on the close box.
    shown = program.chart_shot()
    d.reports_item(program, edges, 3)
    trz = d.wait_for('"Time Rhythm Zones"', lambda: d.titled("^Time Rhythm Zones$"))[0]
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", trz.id, check=False)
    d.key("Return")
    d.wait_for("the Time Rhythm Zones window to close", lambda: not d.titled("^Time Rhythm Zones$"))
    d.wait_for("the TRZ pane", lambda: program.chart_shot() != shown)
    d.settle(0.5)
    box = d.chart_close_box(program)
    if not box:
        raise d.Failure("the chart window's close box was not found")
    d.click(*box)
    if d.next_question("alt+y", "the question to save the workspace") is None:
        failures.append("the TRZ pane went with its chart without a question")
    else:
        d.wait_for("the TRZ pane written into the workspace", lambda: "<trz" in file_text(path))
    d.wait_for("the chart window to close", lambda: d.chart_close_box(program) is None)
    d.note("TRZ pane done")

    # Time Bands opened on the pane and left by Cancel: nothing to ask.
    workspace_again(program, d)
    pane_popup(program, d)
    d.settle(0.3)
    # The popup of a pane without an indicator: "Technical Indicators",
    # "Time Reports...", "Time Bands", ...
    d.key("Down", "Down", "Down", "Return")
    bands = d.poll(lambda: d.titled("^Time Bands$"), 5)
    if not bands:
        failures.append("the pane's popup showed no Time Bands window")
    else:
        d.settle(0.5)
        d.run("xdotool", "windowactivate", "--sync", bands[0].id, check=False)
        # "Cancel", fifth of the six buttons along the window's foot.
        w = bands[0]
        d.click(w.x + w.width * 9 // 12, w.y + w.height - 22)
        d.wait_for("the Time Bands window to close", lambda: not d.titled("^Time Bands$"))
        d.settle(0.5)
    saved = file_text(path)
    box = d.chart_close_box(program)
    if not box:
        raise d.Failure("the chart window's close box was not found")
    d.click(*box)
    if d.poll(lambda: d.titled(QUESTION), 3):
        failures.append("Time Bands left by Cancel: the close box asked to save the workspace")
        d.next_question("alt+n", "the question to save the workspace")
    d.wait_for("the chart window to close", lambda: d.chart_close_box(program) is None)
    if file_text(path) != saved:
        failures.append("the workspace file changed")
    d.note("Time Bands Cancel done")

    # A saved histogram loaded into the pane: asked for, written on Yes.
    workspace_again(program, d)
    pane_popup(program, d)
    d.settle(0.3)
    d.key("Down", "Down", "Return")   # "Time Reports..."
    manager = d.wait_for('"Report  Manager"', lambda: d.titled("^Report  Manager$"))[0]
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", manager.id, check=False)
    # The type chosen by its letter, then Tab past "Make a New Report" into
    # the list and its first row; "Load" clicked, left in the row of buttons
    # under the list (the window is the same size for every type).
    d.key("alt+d")
    d.settle(0.5)
    d.key("Tab", "Tab", "Down")
    d.settle(0.3)
    w = d.Window(manager.id)
    d.click(w.x + w.width * 27 // 100, w.y + w.height * 867 // 1000)
    d.next_question("Return", "the calendar day notice", "^Ostrand$")
    if not d.poll(lambda: not d.titled("^Report  Manager$"), 5):
        d.run("import", "-window", "root", "/tmp/qv_report_manager.png", check=False)
        raise d.Failure("Load left the Report Manager up")
    d.settle(0.5)
    box = d.chart_close_box(program)
    if not box:
        raise d.Failure("the chart window's close box was not found")
    d.click(*box)
    if d.next_question("alt+y", "the question to save the workspace") is None:
        failures.append("the histogram loaded into the pane went with its chart without a question")
    else:
        written = f'histogramNumber="{STORED_NUMBER}"'
        d.wait_for("the histogram written into the workspace", lambda: written in file_text(path))
        if "<trz" in file_text(path):
            failures.append("the workspace still holds the report the histogram replaced")
    d.wait_for("the chart window to close", lambda: d.chart_close_box(program) is None)
    d.note("histogram loaded into a pane done")
    d.fail_with(failures)
