"""Cases of the desktop driver (qv_desktop.py) on an indicator pane's
dialogs and on the printed chart. Each case takes the program and the
driver's module (its helpers). The screenshots and printed pages are kept
in the folder QV_DESKTOP_SHOTS names, when it names one, to be looked at."""

import glob
import os
import shutil
import subprocess
import tempfile

RSI_TITLE = "^Relative Strength Index$"
# The RSI line's colour on the screen and on a printed page.
FUCHSIA = lambda p: p[0] > 150 and p[2] > 150 and p[1] < 110
LEVEL_BLUE = lambda p: p[2] > 150 and p[0] < 110 and p[1] < 110


def keep_shot(d, name):
    """The whole screen, kept as `name`.png where QV_DESKTOP_SHOTS names."""
    folder = os.environ.get("QV_DESKTOP_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        d.run("import", "-window", "root", os.path.join(folder, name + ".png"), check=False)


def rsi_pane_point(program, d):
    """A point inside the RSI pane, found from its fuchsia line on the
    screen: the middle of the line's columns, at a row the line crosses."""
    program.refresh()
    m = program.main
    pixel = d.screen_pixels()
    found = [(x, y) for y in range(m.y + 60, min(m.y + m.height, d.SCREEN[3]) - 10, 2)
             for x in range(m.x + 10, min(m.x + m.width, d.SCREEN[2]) - 10, 4) if FUCHSIA(pixel(x, y))]
    if not found:
        return None
    xs = sorted(x for x, _ in found)
    ys = sorted(y for _, y in found)
    return xs[len(xs) // 2], ys[len(ys) // 2]


def open_menu(program, d, letter):
    """The main window's menu of Alt+`letter`, open."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.settle(0.2)
    d.key(f"alt+{letter}")
    d.wait_for("the menu", d.popups)
    d.settle(0.2)


def add_rsi(program, d):
    """Indicators (Alt+I) > RSI... ("r") and Return: an RSI pane under the chart."""
    open_menu(program, d, "i")
    d.key("r")
    dialog = d.wait_for('"Relative Strength Index"', lambda: d.titled(RSI_TITLE))[0]
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", dialog.id, check=False)
    d.key("Return")
    d.wait_for("the RSI dialog to close", lambda: not d.titled(RSI_TITLE))
    d.wait_for("the RSI pane", lambda: rsi_pane_point(program, d))
    d.settle(1.0)


def pane_dialog(program, d, keys, title):
    """The RSI pane's popup (a right click on it), `keys` typed into it: the
    dialog `title` it opens, activated."""
    at = rsi_pane_point(program, d)
    if not at:
        raise d.Failure("the RSI pane is not on the screen")
    d.click(at[0], at[1], button=3)
    d.wait_for("the pane's popup menu", d.popups)
    d.settle(0.3)
    d.key(*keys)
    dialog = d.wait_for(f'"{title}"', lambda: d.titled(f"^{title}$"))[0]
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", dialog.id, check=False)
    d.settle(0.2)
    return dialog


def indicator_cancel_keeps_the_pane(program, d):
    """Ctrl+N's chart, Indicators > RSI... and OK: an RSI pane. Its popup's
    Properties..., the length raised with the arrow key (the pane rebuilds
    at once), then Esc: the pane shows the RSI as before. Its popup's
    Technical Indicators > ADX... (the pane shows an ADX while the dialog is
    up), Esc: the RSI again. Properties..., the length raised, the dialog's
    close box: the pane keeps the RSI as last built."""
    program.open_chart()
    add_rsi(program, d)
    shown = d.settled_shot(program)
    keep_shot(d, "indicator-rsi")
    failures = []

    dialog = pane_dialog(program, d, ["Down", "Return"], "Relative Strength Index")
    d.key("Up", "Up", "Up", "Up", "Up")
    d.settle(0.5)
    keep_shot(d, "indicator-rsi-changing")
    d.key("Escape")
    d.wait_for("the RSI dialog to close", lambda: not d.titled(RSI_TITLE))
    if not d.poll(lambda: program.chart_shot() == shown, 5):
        failures.append("Esc on the RSI's Properties did not put back the RSI as it was")
    keep_shot(d, "indicator-rsi-after-escape")

    dialog = pane_dialog(program, d, ["Down", "Down", "Right", "x"], "ADX")
    keep_shot(d, "indicator-adx-trying")
    d.key("Escape")
    d.wait_for("the ADX dialog to close", lambda: not d.titled("^ADX$"))
    if not d.poll(lambda: program.chart_shot() == shown, 5):
        failures.append("Esc on ADX... chosen for the RSI pane did not put back the RSI")
    keep_shot(d, "indicator-adx-after-escape")

    dialog = pane_dialog(program, d, ["Down", "Return"], "Relative Strength Index")
    d.key("Up", "Up", "Up", "Up", "Up")
    d.settle(0.5)
    d.key("alt+F4")
    d.wait_for("the RSI dialog to close", lambda: not d.titled(RSI_TITLE))
    d.settle(1.0)
    if not rsi_pane_point(program, d):
        failures.append("the close box took the RSI pane away")
    elif d.settled_shot(program) == shown:
        failures.append("the close box did not keep the RSI as last built")
    keep_shot(d, "indicator-rsi-after-close-box")
    d.fail_with(failures)


def read_ppm(path):
    """A binary PPM (P6) as (width, height, pixel(x, y))."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def page_faults(path, what):
    """What is wrong on the printed page of the PDF at `path` (read at 100
    dots an inch): a retracement level whose label is not beside it in the
    price-label column, label ink far from every level, no RSI line under
    the chart. The page is kept as a PNG where QV_DESKTOP_SHOTS names."""
    stem = path[:-len(".pdf")]
    subprocess.run(["pdftoppm", "-r", "100", "-singlefile", path, stem], check=True, timeout=60)
    width, height, pixel = read_ppm(stem + ".ppm")
    folder = os.environ.get("QV_DESKTOP_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["pdftoppm", "-r", "100", "-png", "-singlefile", path, os.path.join(folder, what)],
                       check=False, timeout=60)
    # A level's row holds blue across a tenth of the page, bars crossing it
    # or not; its runs end at the chart area's right edge.
    rows, right = [], 0
    for y in range(height):
        run = best = best_end = count = 0
        for x in range(width):
            blue = LEVEL_BLUE(pixel(x, y))
            count += blue
            run = run + 1 if blue else 0
            if run > best:
                best, best_end = run, x
        if count >= width // 10:
            if not rows or y - rows[-1] > 2:
                rows.append(y)
            right = max(right, best_end)
    if len(rows) < 2:
        return [f"{what}: the retracement's levels are not on the page"]
    faults = []
    left, end = right + 2, min(width, right + width // 8)
    blue_rows = {y for y in range(height) if any(LEVEL_BLUE(pixel(x, y)) for x in range(left, end))}
    # The three ratio levels are labelled (the anchor is not, and a level at
    # the chart's edge may have its label cut off there).
    labelled = [row for row in rows if any(y in blue_rows for y in range(row - 2, row + 3))]
    if len(labelled) < 3:
        faults.append(f"{what}: labels beside the levels at rows {labelled} of {rows}")
    reach = max(height // 30, 6)
    stray = [y for y in sorted(blue_rows) if all(abs(y - row) > reach for row in rows)]
    if stray:
        faults.append(f"{what}: label ink at rows {stray[:5]}..., far from every level {rows}")
    fuchsia = sum(1 for y in range(rows[-1] + 1, height) for x in range(0, width, 2) if FUCHSIA(pixel(x, y)))
    if fuchsia < 25:
        faults.append(f"{what}: no RSI line under the chart")
    return faults


def print_chart(program, d, name):
    """File > Print Chart (Ctrl+P), the print dialog's Return: the PDF the
    program's printer writes to a file when no printer is set up, moved to
    `name`.pdf in a folder of the case's own."""
    before = set(glob.glob(os.path.join(program.folder, "**", "*.pdf"), recursive=True))
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("ctrl+p")
    dialog = d.wait_for('"Print"', lambda: d.titled("^Print$"))[0]
    d.settle(0.8)
    d.run("xdotool", "windowactivate", "--sync", dialog.id, check=False)
    keep_shot(d, f"print-dialog-{name}")
    d.key("Return")
    d.wait_for("the print dialog to close", lambda: not d.titled("^Print$"))

    def written():
        now = set(glob.glob(os.path.join(program.folder, "**", "*.pdf"), recursive=True)) - before
        return [p for p in now if os.path.getsize(p) > 0]

    pdf = d.wait_for("the printed page", written)[0]
    size = -1
    while size != os.path.getsize(pdf):   # written whole
        size = os.path.getsize(pdf)
        d.settle(0.5)
    target = os.path.join(tempfile.mkdtemp(dir=program.folder), name + ".pdf")
    shutil.move(pdf, target)
    return target


def blue_retracement(d):
    """What the printed-chart case lays into the base: the retracement's
    rows turned on and coloured blue, as the user sets them."""
    keys = {"R1": "1,0.382", "R2": "1,0.5", "R3": "1,0.618", "Color1": "16711680", "Color2": "16711680",
            "Color3": "16711680"}
    return lambda base: d.write_ini_keys(base, "FibPriceRetRatios", keys, file="QvDesk.Ini")


def printed_chart_at_the_pages_scale(program, d):
    """Ctrl+N's chart, a Fibonacci retracement drawn with the "R" button and
    two clicks, Indicators > RSI... and OK; then File > Print Chart to the
    PDF file the print dialog offers, in linear scale and again after Chart
    > Log Scale: on each page every level's label stands beside its level in
    the price-label column, and the RSI pane holds its line."""
    program.open_chart()
    x, y = d.ret_button(program)
    bare = d.retracement_clicks(program, x, y)
    d.wait_for("the retracement on the chart", lambda: d.price_pane_shot(program) != bare)
    d.key("Escape")
    add_rsi(program, d)
    keep_shot(d, "print-screen-linear")
    faults = page_faults(print_chart(program, d, "chart-linear"), "page-linear")

    shown = program.chart_shot()
    open_menu(program, d, "c")
    d.key("Up", "Return")   # "Log Scale", the Chart menu's last item
    d.wait_for("the chart in log scale", lambda: program.chart_shot() != shown)
    d.settle(1.0)
    keep_shot(d, "print-screen-log")
    faults += page_faults(print_chart(program, d, "chart-log"), "page-log")
    d.fail_with(faults)
