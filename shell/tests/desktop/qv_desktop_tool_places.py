"""Cases of the desktop driver (qv_desktop.py) on where tool windows open:
a labels window opened at the main window's client origin stands at the
same place at its first opening as at later ones, "View Bars" stands
over the main window, not past its right edge, and "Roc And QV Oscillator
Scan", too wide for the room beside the main window and taller than the room
below its work area's top, stands over it, wholly inside its frame. Each case
takes the program and the driver's module (its helpers)."""


def open_by_menu(program, d, edges):
    """Matrix Cycles > "Matrix Cycles Labels" by its place in the menu."""
    program.open_menu_by_click(edges[d.MENUS.index("Matrix Cycles")])
    d.key("Down", "Down", "Down", "Return")


def open_by_button(program, d, edges):
    """A click on "PL", the left tool panel's second button of its second row."""
    program.refresh()
    d.click(program.main.x + 45, program.main.y + 55)


# The labels windows: their titles and how each opens.
LABELS = (("MC Labels", open_by_menu), ("Pivot Labels", open_by_button))


def labels_frames(program, d, edges, title, open_it, times=3):
    """The frames the labels window `title` stands at, once still, at
    `times` openings, closed by the window manager's close between."""
    frames = []
    for time in range(times):
        open_it(program, d, edges)
        window = d.wait_for(f'"{title}"', lambda: d.titled(f"^{title}$"))[0]
        frames.append(d.steady_frame(window.id))
        d.note(f"{title}, opening {time + 1}: frame {frames[-1]}")
        d.run("xdotool", "windowactivate", "--sync", window.id, check=False)
        d.key("alt+F4")
        d.wait_for(f"{title} to close", lambda: not d.titled(f"^{title}$"))
    return frames


def tool_windows_where_placed(program, d):
    """The labels window three times, closed between: each time its frame
    stands at one place, at the main window's client origin; View Bars
    stands wholly over the main window's width; the Roc And QV Oscillator
    Scan stands beside or wholly over the main window."""
    program.open_chart()
    edges = program.menu_titles()
    program.refresh()
    d.note(f"main window {program.main}, frame {d.frame_of(program.main)}")
    failures = []
    for title, open_it in LABELS:
        frames = labels_frames(program, d, edges, title, open_it)
        if len(set(f[:2] for f in frames)) != 1:
            failures.append(f"{title} stood at {[f[:2] for f in frames]} at its openings")

    program.refresh()
    main = d.frame_of(program.main)
    before = {w.id for w in d.windows()}
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("alt+c")
    d.wait_for("the Chart menu", d.popups)
    d.key("v")
    bars = d.wait_for('"View Bars"', lambda: [w for w in d.windows() if w.id not in before and not w.popup])[0]
    frame = d.steady_frame(bars.id)
    d.note(f"View Bars frame {frame}, main window {main}")
    if frame[0] < main[0] or frame[0] + frame[2] > main[0] + main[2]:
        failures.append(f"View Bars at {frame} stands past the main window's edge at {main}")
    d.run("xdotool", "windowactivate", "--sync", bars.id, check=False)
    d.key("Escape")
    d.wait_for("the bars to close", lambda: all(w.id != bars.id for w in d.windows()))

    # Scans > "Roc And QV Oscillator Scanner..." (the menu's fourth item).
    program.refresh()
    main = d.frame_of(program.main)
    program.open_menu_by_click(edges[d.MENUS.index("Scans")])
    d.key("Down", "Down", "Down", "Down", "Return")
    scan = d.wait_for('"Roc And QV Oscillator Scan"', lambda: d.titled("^Roc And QV Oscillator Scan$"))[0]
    frame = d.steady_frame(scan.id)
    d.note(f"Roc And QV Oscillator Scan frame {frame}, main window {main}")
    beside = frame[0] >= main[0] + main[2] or frame[0] + frame[2] <= main[0]
    over = (main[0] <= frame[0] and frame[0] + frame[2] <= main[0] + main[2] and main[1] <= frame[1]
            and frame[1] + frame[3] <= main[1] + main[3])
    if not (beside or over) or not d.on_screen(frame):
        failures.append(f"Roc And QV Oscillator Scan at {frame} stands neither beside nor over the main window "
                        f"at {main}, wholly on the screen")
    d.run("xdotool", "windowactivate", "--sync", scan.id, check=False)
    d.key("Escape")
    d.wait_for("the scan to close", lambda: all(w.id != scan.id for w in d.windows()))
    d.fail_with(failures)
