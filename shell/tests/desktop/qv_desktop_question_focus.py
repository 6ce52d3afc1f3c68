"""Cases of the desktop driver (qv_desktop.py) on a tool's own question while
another program's window takes the focus: the program lives on through the
answer, either answer, and its chart goes on working. Each case takes the
program and the driver's module (its helpers)."""

import subprocess

OTHER_TITLE = "Another program"
QUESTION_TITLE = "^Quovane$"


def other_program(d):
    """A small program of another kind (xmessage) in the screen's lower
    right corner, clear of the program's windows; its window once it shows."""
    d.start(["xmessage", "-title", OTHER_TITLE, "-geometry", f"+{d.SCREEN[2] - 300}+{d.SCREEN[3] - 140}",
             "A window of another program"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown():
        ids = d.run("xdotool", "search", "--onlyvisible", "--name", f"^{OTHER_TITLE}$", check=False).split()
        return [d.Window(wid, title=OTHER_TITLE) for wid in ids]

    found = d.wait_for(f'"{OTHER_TITLE}"', shown)
    d.settle(0.5)
    return found[0]


def tool_question_answered_after_another_program_took_the_focus(program, d):
    """Reports > "Custom Price Projection (CPP)", "Make a New Report"; the
    "R" button and two clicks on the price pane: "Do you want to add this to
    the report?". While it stands, a click on another program's window (it
    takes the focus), then a click back on the question and its answer: No
    in the first round, Yes in the second. The program lives on after each
    answer; the Fib Price window's close box (No to saving the projection)
    ends the projection, and the chart then takes a retracement drawn with
    the "R" button and two clicks, and the File menu and Ctrl+N work."""
    edges = d.chart_with_swings(program)
    x, y = d.ret_button(program)
    other = other_program(d)

    def tool_and_two_clicks():
        return d.retracement_clicks(program, x, y, activate=True)

    d.new_price_projection(program, edges)

    failures = []
    for answer, keys in (("No", "n"), ("Yes", "y")):
        tool_and_two_clicks()
        found = d.poll(lambda: d.titled(QUESTION_TITLE), 5)
        if not found:
            failures.append(f"{answer}: the retracement in the projection asked nothing")
            break
        box = found[0]
        d.settle(0.5)
        d.note(f"{answer}: the question stands; another program's window clicked")
        d.click(other.x + other.width // 2, other.y + other.height // 3)
        active = d.poll(lambda: d.run("xdotool", "getactivewindow", check=False).strip() == str(other.id), 5)
        if not active:
            failures.append(f"{answer}: the other program's window did not take the focus")
        d.settle(1.0)
        program.alive()
        # Back to the question by a click on it, away from its buttons, then its key.
        d.click(box.x + 12, box.y + 8)
        d.settle(0.5)
        d.key(keys)
        try:
            d.wait_for(f"the question to close after {answer}",
                       lambda: not any(w.id == box.id for w in d.windows()))
        except d.Failure as failure:
            program.alive()
            failures.append(f"{answer}: {failure}")
            program.close_everything()
            break
        d.settle(1.5)
        program.alive()
        d.note(f"{answer}: the program lives on")

    # The projection ends with the Fib Price window's close box; its rows are not kept.
    program.alive()
    fib = d.titled("^Fib Price$")[0]
    fx, fy, fwidth, _ = d.frame_of(fib)
    title = fib.y - fy
    d.click(fx + fwidth - title // 2 - 2, fy + title // 2)
    d.next_question("alt+n", "the question to save the projection")
    if not d.poll(lambda: not d.titled("^Fib Price$"), 5):
        failures.append("the Fib Price window stays after its close box")
        program.close_everything()
    shown = tool_and_two_clicks()
    if not d.poll(lambda: d.price_pane_shot(program) != shown, 5):
        failures.append("the chart draws no retracement after the questions")
    d.key("Escape")
    d.settle(0.3)
    d.commands_work(program, "after the questions", failures)
    program.alive()
    d.fail_with(failures)
