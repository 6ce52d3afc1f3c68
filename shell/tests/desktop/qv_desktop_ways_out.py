"""Cases of the desktop driver (qv_desktop.py) on the ways out of a window
whose field holds a text it refuses: a real click on the window's Cancel or
Close and on the window manager's close box leave it, where only OK refuses.
Each case takes the program and the driver's module (its helpers)."""


def button_at(window, from_right, from_bottom):
    """The centre of a button of `window`'s bottom row, `from_right` pixels
    left of the client area's right edge and `from_bottom` above its bottom."""
    return window.x + window.width - from_right, window.y + window.height - from_bottom


def close_box_of(d, window):
    """The centre of the close box on the window manager's title bar: its
    rightmost button, in the title bar above the client area."""
    x, y, width, height = d.frame_of(window)
    title = window.y - y   # the title bar with the top border
    return x + width - title // 2 - 2, y + title // 2


def human_click(d, x, y):
    """A click as a hand makes it: the button held down a moment, so that
    what the press starts runs before the release comes."""
    d.run("xdotool", "mousemove", str(x), str(y))
    d.settle(0.15)
    d.run("xdotool", "mousedown", "1")
    d.settle(0.15)
    d.run("xdotool", "mouseup", "1")


def indicator_panel(program, d, edges, downs, title):
    """The indicator panel the Indicators menu's item `downs` down opens."""
    program.open_menu_by_click(edges[d.MENUS.index("Indicators")])
    d.key(*(["Down"] * downs), "Return")
    panel = d.wait_for(f'"{title}"', lambda: d.titled(f"^{title}$"))[0]
    d.settle()
    return panel


def ways_out_of_refused_fields(program, d):
    """Indicators > "ATR...", 5000 typed into "ATR Length" (as its mnemonic
    puts the keyboard there), then a click on Cancel: the panel goes, with no
    box told; the same with a click on the close box. A click on OK instead
    tells the refusal in one box, whose Return gives the keyboard back to the
    field: the keys typed next land there, and Escape then leaves. Reports >
    "Price Rhythm Zones (PRZ)" with "60" in "High-Low discard": a click on
    "Close PRZ" and the window manager's close close the window, with no box
    told. The time projection report's "Start  projection" with "1000", Tab:
    the keys typed after the refusal land in the box."""
    program.open_chart()
    edges = program.menu_titles()
    failures = []

    def no_box(what):
        boxes = [w.title for w in d.windows() if not w.popup and w.title == "Ostrand"]
        if boxes:
            failures.append(f"{what}: a box was told")
            program.close_everything()

    for way in ("Cancel", "the close box", "OK"):
        panel = indicator_panel(program, d, edges, 8, "ATR")
        d.key("alt+l")
        d.settle(0.3)
        d.key("ctrl+a")
        d.run("xdotool", "type", "--delay", "60", "5000")
        d.settle(0.5)
        d.note(f"ATR: 5000 typed, {way} clicked")
        if way == "Cancel":
            human_click(d, *button_at(panel, 135, 21))
        elif way == "the close box":
            human_click(d, *close_box_of(d, panel))
        else:
            human_click(d, *button_at(panel, 221, 21))
        if way != "OK":
            try:
                d.wait_for("the ATR panel to close", lambda: not d.titled("^ATR$"), 5)
            except d.Failure:
                failures.append(f"ATR with 5000 in its length, {way} clicked: the panel stays")
                program.close_everything()
                continue
            d.settle()
            no_box(f"ATR, {way}")
            continue
        box = d.wait_for("the refusal", lambda: d.titled("^Ostrand$"))[0]
        d.settle(0.5)
        if len(d.titled("^Ostrand$")) != 1:
            failures.append("ATR with 5000 in its length, OK clicked: told more than once")
        d.run("xdotool", "windowactivate", "--sync", box.id, check=False)
        d.key("Return")
        d.wait_for("the box to close", lambda: not d.titled("^Ostrand$"))
        d.settle(1.0)
        active = d.run("xdotool", "getactivewindow", check=False).strip()
        if not active or int(active) != int(panel.id):
            failures.append(f'after the refusal the keyboard went to "{d.Window(active).title if active else "none"}", '
                            "not to the ATR panel")
        # The keys go to the field: 12 typed there is a length the panel takes.
        d.key("ctrl+a")
        d.run("xdotool", "type", "--delay", "60", "12")
        d.settle(0.5)
        d.key("Escape")
        try:
            d.wait_for("the ATR panel to close", lambda: not d.titled("^ATR$"), 5)
        except d.Failure:
            failures.append("ATR: Escape after the refusal left the panel up")
            program.close_everything()
        no_box("ATR, 12 typed after the refusal, Escape")

    # The window carries a caption bar of its own, without the window
    # manager's frame: the manager's close comes by its key (Alt+F4), as
    # its close box would send it.
    for way in ("Close PRZ", "the window manager's close"):
        program.open_menu_by_click(edges[d.MENUS.index("Reports")])
        d.key(*(["Down"] * 6), "Return")
        prz = d.wait_for('"Price Rhythm Zones"', lambda: d.titled("^Price Rhythm Zones$"))[0]
        d.settle()
        prz = d.titled("^Price Rhythm Zones$")[0]
        d.click(prz.x + 230, prz.y + 161)   # into "High-Low discard:"
        d.settle(0.3)
        d.key("ctrl+a")
        d.run("xdotool", "type", "--delay", "60", "60")
        d.settle(0.5)
        d.note(f"PRZ: 60 typed, {way}")
        if way == "Close PRZ":
            human_click(d, prz.x + 68, prz.y + prz.height - 31)
        else:
            d.key("alt+F4")
        try:
            d.wait_for("the PRZ window to close", lambda: not d.titled("^Price Rhythm Zones$"), 5)
        except d.Failure:
            failures.append(f'PRZ with "60" in its discard, {way}: the window stays')
            program.close_everything()
            continue
        d.settle()
        no_box(f"PRZ, {way}")
    # Reports > DTP, "Make a New Report": "1000" in "Start  projection" (0 to
    # 999), Tab: one box tells it; a click on its "Ok" gives the keyboard back
    # to the box, so "12" typed over the text lands there and the next Tab tells
    # nothing (keys lost elsewhere would leave "1000" to be told again).
    program.open_menu_by_click(edges[d.MENUS.index("Reports")])
    d.key("Down", "Return")
    report = new_time_projection_report(d)
    typed_then_tab(d, lambda: human_click(d, report.x + 440, report.y + 119), "1000", "Start")
    box = d.wait_for("the refusal", lambda: d.titled("^Ostrand$"))[0]
    d.settle(0.5)
    if len(d.titled("^Ostrand$")) != 1:
        failures.append("report Start with 1000, Tab: told more than once")
    box = d.titled("^Ostrand$")[0]
    human_click(d, box.x + box.width // 2, box.y + box.height - 22)   # its "Ok"
    d.wait_for("the box to close", lambda: not d.titled("^Ostrand$"))
    d.settle(1.0)
    active = d.run("xdotool", "getactivewindow", check=False).strip()
    if not active or int(active) != int(report.id):
        failures.append(f'report Start: after the refusal the keyboard went to '
                        f'"{d.Window(active).title if active else "none"}"')
    d.key("ctrl+a")
    d.run("xdotool", "type", "--delay", "60", "12")
    d.key("Tab")
    d.settle(1.5)
    if d.titled("^Ostrand$"):
        failures.append('report Start: "12" typed after the refusal did not land in the box, which was told again')
        program.close_everything()
    d.fail_with(failures)


def refusal_answered(d, failures, what):
    """The refusal told in one box, and its "Ok" clicked: True once the box
    has closed; a failure noted when none was told."""
    try:
        d.wait_for("the refusal", lambda: d.titled("^Ostrand$"), 5)
    except d.Failure:
        failures.append(f"{what}: no refusal was told")
        return False
    d.settle(0.5)
    box = d.titled("^Ostrand$")[0]
    human_click(d, box.x + box.width // 2, box.y + box.height - 22)   # its "Ok"
    d.wait_for("the box to close", lambda: not d.titled("^Ostrand$"))
    d.settle(1.0)
    return True


def keyboard_back_in_field(d, window, what, failures, then_keys):
    """After a refusal in `window`, its refused field has the keyboard: the
    window is the active one, and Shift+Tab leaves the field, which tells the
    refusal once more (from a button or another field it would tell nothing).
    After that box, "12" typed over the text and `then_keys` go through with
    no box told (from a button, Return would tell the refusal again)."""
    active = d.run("xdotool", "getactivewindow", check=False).strip()
    if not active or int(active) != int(window.id):
        failures.append(f'{what}: after the refusal the keyboard went to '
                        f'"{d.Window(active).title if active else "none"}"')
        return
    d.key("shift+Tab")
    if not refusal_answered(d, failures, f"{what}: Shift+Tab after the refusal, the keyboard not in the field"):
        return
    d.key("ctrl+a")
    d.run("xdotool", "type", "--delay", "60", "12")
    d.settle(0.3)
    d.key(*then_keys)
    d.settle(1.5)
    if d.titled("^Ostrand$"):
        failures.append(f'{what}: "12" typed after the refusal did not land in the field, which was told again')
        return
    d.note(f"{what}: the keyboard came back to the field")


def new_time_projection_report(d):
    """In the Report Manager the Reports menu opens: "Make a New Report"
    (Alt+N), the daily chart's calendar-day notice answered with Return. The
    report's window, as it stands once it has settled."""
    d.wait_for('"Report  Manager"', lambda: d.titled("^Report  Manager$"))
    d.settle()
    d.key("alt+n")
    mode = d.wait_for("the calendar day mode's box", lambda: d.titled("^Ostrand$"))[0]
    d.run("xdotool", "windowactivate", "--sync", mode.id, check=False)
    d.key("Return")
    d.wait_for('"Dynamic time projection"', lambda: d.titled("^Dynamic time projection$"))
    d.settle()
    return d.titled("^Dynamic time projection$")[0]


def typed_then_tab(d, click_into, text, field):
    """`click_into` puts the keyboard in a field; `text` typed over what it
    holds, then Tab."""
    click_into()
    d.settle(0.3)
    d.key("ctrl+a")
    d.run("xdotool", "type", "--delay", "60", text)
    d.key("Tab")
    d.note(f"{text} typed into {field}, Tab")


def keyboard_back_in_refused_fields(program, d):
    """A text refused in a tool window's field: after the box that tells it,
    the keyboard is in that field, whatever had it as the box showed.
    Reports > "Price Rhythm Zones (PRZ)" and "Time Rhythm Zones (TRZ)" with
    "60" in "High-Low discard:", their "Ok" clicked (which had the keyboard
    as the box showed); Tools > "Future and Past Dates" with "abc" in Bars,
    Tab (the next control had it); Reports > DTP, "Make a New Report", "1000"
    in "Start  projection", Tab (Length had it)."""
    program.open_chart()
    edges = program.menu_titles()
    failures = []
    # The rhythm-zone windows: the discard field, then "Ok" in the button
    # row (the middle of PRZ's three, the first of TRZ's four).
    for title, downs, ok_x in (("^Price Rhythm Zones$", 6, lambda w: w.width // 2),
                               ("^Time Rhythm Zones$", 3, lambda w: 60)):
        what = title.strip("^$")
        d.reports_item(program, edges, downs)
        d.wait_for(f'"{what}"', lambda: d.titled(title))
        d.settle()
        window = d.titled(title)[0]
        d.click(window.x + 230, window.y + 161)   # into "High-Low discard:"
        d.settle(0.3)
        d.key("ctrl+a")
        d.run("xdotool", "type", "--delay", "60", "60")
        d.settle(0.5)
        d.note(f"{what}: 60 typed, Ok clicked")
        human_click(d, window.x + ok_x(window), window.y + window.height - 31)
        if refusal_answered(d, failures, f"{what}, 60 in the discard, Ok"):
            keyboard_back_in_field(d, window, what, failures, ("Return",))
        program.close_everything()
    # Future and Past Dates: Bars is its second row.
    d.tools_item(program, "f")
    window = d.wait_for('"Future and Past Dates"', lambda: d.titled("^Future and Past Dates$"))[0]
    d.settle()
    window = d.titled("^Future and Past Dates$")[0]
    typed_then_tab(d, lambda: d.click(window.x + 170, window.y + 49), "abc", "Bars")
    if refusal_answered(d, failures, "Future and Past Dates, abc in Bars, Tab"):
        keyboard_back_in_field(d, window, "Future and Past Dates", failures, ("Tab",))
    program.close_everything()
    # The time projection report.
    d.reports_item(program, edges, 1)
    report = new_time_projection_report(d)
    typed_then_tab(d, lambda: human_click(d, report.x + 440, report.y + 119), "1000", "Start")
    if refusal_answered(d, failures, "the report's Start with 1000, Tab"):
        keyboard_back_in_field(d, report, "the report's Start", failures, ("Tab",))
    program.close_everything()
    d.fail_with(failures)
