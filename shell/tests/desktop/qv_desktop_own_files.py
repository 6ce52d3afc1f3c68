"""Cases of the desktop driver (qv_desktop.py) on the windows that keep
unsaved work in files of their own: the program's ways out ask them before
anything closes, as their own close asks. Each case takes the program and
the driver's module (its helpers)."""

import os
import tempfile

import qv_desktop_report_panes

QUESTION = "^Quovane$"


def shot(d, name):
    """The whole screen as it shows now, in QV_SHOT_DIR (the temporary
    folder by default), for a person to look at; its path."""
    path = os.path.join(os.environ.get("QV_SHOT_DIR", tempfile.gettempdir()), f"qv_{name}.png")
    d.run("import", "-window", "root", path, check=False)
    d.note(f"screen kept as {path}")
    return path


def answer(d, keys, what, answered, shot_name=None):
    """The next question box ("Quovane") not answered before answered with
    `keys` (the screen kept first as `shot_name` when given); its id, or
    None when none came."""
    found = d.poll(lambda: [w for w in d.titled(QUESTION) if w.id not in answered], 5)
    if not found:
        return None
    box = found[0]
    d.settle(0.3)
    if shot_name:
        shot(d, shot_name)
    d.run("xdotool", "windowactivate", "--sync", box.id, check=False)
    d.key(keys)
    d.wait_for(f"{what} to close", lambda: not any(w.id == box.id for w in d.windows()))
    answered.add(box.id)
    d.settle(0.3)
    return box.id


def file_exit(program, d):
    """File > Exit by its letters."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("alt+f")
    d.wait_for("the File menu", d.popups)
    d.settle(0.2)
    d.key("x")


def text_of(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def time_bands_asked_on_exit(program, d):
    """A chart with its automatic swings, its workspace saved; Reports >
    Time Rhythm Zone, Ok: a TRZ pane under the chart; its popup > Time Bands,
    and a cell of the table typed over (a double click, "77", Return). File >
    Exit asks first whether to close Time Bands without saving: No keeps the
    program and Time Bands with the edit (the screen is kept to look at).
    File > Exit again, Yes to it: then the workspace's question, No: the
    program ends, and the table's file is as it was."""
    # The menu titles left to right (a stray reading out of order dropped).
    edges = []
    for edge in d.chart_with_swings(program):
        if not edges or edge > edges[-1] + 4:
            edges.append(edge)
    d.save_workspace_as(program, "bands")
    bands_file = os.path.join(program.base, "sets", "timeband.txt")
    stored = text_of(bands_file)
    failures = []

    shown = program.chart_shot()
    d.reports_item(program, edges, 3)   # "Time Rhythm Zone (TRZ)"
    try:
        trz = d.wait_for('"Time Rhythm Zones"', lambda: d.titled("^Time Rhythm Zones$"))[0]
    except d.Failure:
        shot(d, "no_time_rhythm_zones")
        raise
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", trz.id, check=False)
    d.key("Return")
    d.wait_for("the Time Rhythm Zones window to close", lambda: not d.titled("^Time Rhythm Zones$"))
    d.wait_for("the TRZ pane", lambda: program.chart_shot() != shown)
    d.settle(0.5)
    qv_desktop_report_panes.pane_popup(program, d)
    d.settle(0.3)
    # "Technical Indicators", "Time Reports...", "Time Bands", ...
    d.key("Down", "Down", "Down", "Return")
    bands = d.wait_for('"Time Bands"', lambda: d.titled("^Time Bands$"))[0]
    d.settle(0.5)
    bands = d.titled("^Time Bands$")[0]
    d.run("xdotool", "windowactivate", "--sync", bands.id, check=False)
    # The table's first row, its third column (the first of the numbers):
    # under the group buttons and the header, right of "Market" and "Date".
    cell = (bands.x + 200, bands.y + 72)
    before = d.window_shot(bands)
    d.run("xdotool", "mousemove", str(cell[0]), str(cell[1]), "click", "--repeat", "2", "--delay", "80", "1")
    d.settle(0.5)
    d.key("ctrl+a")
    d.run("xdotool", "type", "--delay", "60", "77")
    d.key("Return")
    d.settle(0.5)
    if d.window_shot(d.titled("^Time Bands$")[0]) == before:
        raise d.Failure("the Time Bands table did not take the edit")
    shot(d, "time_bands_edited")
    d.note("a cell of Time Bands edited")

    # No: nothing closes.
    answered = set()
    file_exit(program, d)
    if answer(d, "alt+n", "the question to close Time Bands without saving", answered, "time_bands_question") is None:
        failures.append("File > Exit asked nothing about the Time Bands edit")
    d.settle(1.0)
    program.alive()
    shot(d, "after_no")
    if not d.titled("^Time Bands$"):
        failures.append("No to closing Time Bands without saving: Time Bands closed")
    d.note("No kept everything")

    # Yes, then No to the workspace: the program ends, the file as it was.
    # The boxes answered by keys as they come up with the keyboard: Yes to
    # closing Time Bands unsaved, then No to saving the workspace.
    file_exit(program, d)
    d.settle(2.0)
    shot(d, "time_bands_question_again")
    d.key("alt+y")
    d.settle(2.0)
    shot(d, "workspace_question_after_time_bands")
    d.key("alt+n")
    status = d.poll(lambda: program.process.poll() is not None, d.WAIT)
    if status is None:
        failures.append("the program did not end after the questions of File > Exit")
    elif program.process.returncode != 0:
        failures.append(f"the program ended with status {program.process.returncode}")
    else:
        program.process = None   # ended: nothing to stop
    if text_of(bands_file) != stored:
        failures.append("the Time Bands edit declined was written to its file")
    d.fail_with(failures)
