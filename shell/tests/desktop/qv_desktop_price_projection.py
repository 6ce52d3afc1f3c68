"""Cases of the desktop driver (qv_desktop.py) on a custom price projection
whose rows are not saved when its chart window closes: the chart window's
close box asks for them as the Fib Price window's own Close does. Each case
takes the program and the driver's module (its helpers)."""

CPP_QUESTION_TITLE = "^Quovane$"


def unsaved_projection(program, d):
    """A retracement drawn with the "R" button and two clicks (so that the
    chart has changes since its workspace was saved and the workspace's
    question comes first on every close), then Reports > "Custom Price
    Projection (CPP)", "Make a New Report", the "R" button again and two
    clicks, Yes to adding it to the report: rows not saved. The Fib Price
    window, found by its title."""
    edges = d.chart_with_swings(program)
    x, y = d.ret_button(program)
    shown = d.retracement_clicks(program, x, y)
    d.wait_for("the retracement on the chart", lambda: d.price_pane_shot(program) != shown)
    d.settle(0.5)
    d.key("Escape")
    d.settle(0.3)
    fib = d.new_price_projection(program, edges)
    d.retracement_clicks(program, x, y)
    if d.next_question("alt+y", "the question to add the retracement to the report") is None:
        raise d.Failure("the retracement in the projection asked nothing")
    d.settle(0.5)
    return fib


def price_projection_asks_as_its_chart_closes(program, d):
    """A custom price projection with rows not saved (unsaved_projection).
    The chart window's close box: "The CPP study has changed. Do you want to
    save it?" first; Cancel keeps the Fib Price window and the chart and
    asks nothing more. The close box again, No to the projection and No to
    saving the workspace: both go, and the program is not left locked (the
    File menu opens, Ctrl+N opens a chart)."""
    unsaved_projection(program, d)
    failures = []
    for answer, stays, what in (("alt+c", True, "Cancel"), ("alt+n", False, "No")):
        d.run("xdotool", "windowactivate", "--sync", program.main.id)
        d.settle(0.3)
        box = d.chart_close_box(program)
        if not box:
            failures.append(f"{what}: the chart window's close box was not found")
            break
        d.click(*box)
        # The projection's question first: every question before anything goes.
        if d.next_question(answer, "the question to save the projection", CPP_QUESTION_TITLE) is None:
            failures.append(f"{what}: the projection's rows were not asked for")
        if stays:
            if d.poll(lambda: d.titled("^Quovane$"), 2):
                failures.append(f"{what}: a question came after Cancel")
                d.next_question("alt+c", "the question after Cancel")
        elif d.next_question("alt+n", "the question to save the workspace") is None:
            failures.append(f"{what}: the workspace was not asked for")
        d.settle(0.5)
        fib_shown = bool(d.titled("^Fib Price$")) if stays else not d.poll(lambda: not d.titled("^Fib Price$"), 3)
        if fib_shown != stays:
            failures.append(f"{what}: the Fib Price window " + ("closed" if stays else "stays"))
        if bool(d.chart_close_box(program)) != stays:
            failures.append(f"{what}: the chart window " + ("closed" if stays else "stays"))
        d.note(f"{what} done")
    d.commands_work(program, "the chart and its projection closed", failures)
    d.fail_with(failures)
