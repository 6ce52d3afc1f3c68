"""Cases of the desktop driver (qv_desktop.py) on the workspace flip under a
window that holds the charts: while Reports > PRZ is up, Flip Next is greyed
in the Workspaces menu and neither the menu nor PageDown (with the PRZ window
or the chart at the keyboard) flips the workspace away from under it; once
the window is closed, PageDown flips. Each case takes the program and the
driver's module (its helpers). The screenshot of the open menu is kept in
the folder QV_DESKTOP_SHOTS names, when it names one, to be looked at."""

import os

PRZ_TITLE = "^Price Rhythm Zones$"
PRZ_DOWNS = 6   # its place in the Reports menu
# "Flip Next" in the Workspaces menu, from the menu's top left: its tenth
# item, under one separator.
FLIP_NEXT_AT = (60, 211)


def shot(d, name):
    """The whole screen, kept as `name`.png where QV_DESKTOP_SHOTS names."""
    folder = os.environ.get("QV_DESKTOP_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        d.run("import", "-window", "root", os.path.join(folder, name + ".png"), check=False)


def workspaces_menu(program, d, *keys):
    """The Workspaces menu opened by Alt+K, then `keys` pressed in it."""
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("alt+k")
    d.wait_for("the Workspaces menu", d.popups)
    d.settle(0.3)
    if keys:
        d.key(*keys)


def close_menus(d):
    for _ in range(3):
        if not d.popups():
            break
        d.key("Escape")
        d.settle(0.2)


def flip_refused_under_rhythm_zones(program, d):
    """Two workspaces of the chart saved side by side, flipping switched on
    from the Workspaces menu; PRZ opened from the Reports menu. Under it:
    a click on the Workspaces menu's "Flip Next" and PageDown
    with the PRZ window and with the main window active leave the workspace
    (the caption names it), ask nothing and leave the PRZ window up. After
    the PRZ window's Escape, PageDown flips."""
    program.open_chart()
    # The titles left to right: a position seen of another window on the
    # way (a hint) stands out of that order and is passed over.
    edges = []
    for edge in program.menu_titles():
        if not edges or edge > edges[-1]:
            edges.append(edge)
    d.save_workspace_as(program, "flipa")
    d.save_workspace_as(program, "flipb")
    here = d.MAIN_TITLE + ".*flipb"
    # "&Flipping Workspace".
    workspaces_menu(program, d, "f")
    d.settle(0.5)
    close_menus(d)
    failures = []
    d.reports_item(program, edges, PRZ_DOWNS)
    window = d.wait_for("the PRZ window", lambda: d.titled(PRZ_TITLE))[0]
    d.settle(0.8)

    def unmoved(road, before):
        # A flip would close the workspace (asking nothing: it is saved) and read the other.
        d.settle(1.0)
        opened = [w for w in d.new_windows(before) if not w.popup]
        if opened:
            failures.append(f"{road}: opened {opened}")
            d.close_what_opened(before)
        if not d.titled(here):
            failures.append(f"{road}: the workspace flipped away from under the PRZ window")
        if not d.titled(PRZ_TITLE):
            failures.append(f"{road}: the PRZ window went")
        d.note(f"{road} done")

    # The menu, as the user sees it: "Flip Next" greyed; a click on it.
    before = {w.id for w in d.windows()}
    workspaces_menu(program, d)
    shot(d, "flip_next_under_prz_menu")
    menu = d.popups()[0]
    d.click(menu.x + FLIP_NEXT_AT[0], menu.y + FLIP_NEXT_AT[1])
    close_menus(d)
    unmoved("Workspaces > Flip Next", before)
    # PageDown with the PRZ window at the keyboard, then with the main window.
    d.run("xdotool", "windowactivate", "--sync", window.id, check=False)
    d.settle(0.3)
    before = {w.id for w in d.windows()}
    d.key("Next")
    unmoved("PageDown in the PRZ window", before)
    shot(d, "flip_next_under_prz_page_down")
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.settle(0.3)
    before = {w.id for w in d.windows()}
    d.key("Next")
    unmoved("PageDown in the main window", before)
    # The window closed: the page key is the user's again.
    if d.titled(PRZ_TITLE):
        d.run("xdotool", "windowactivate", "--sync", window.id, check=False)
        d.key("Escape")
        d.wait_for("the PRZ window to close", lambda: not d.titled(PRZ_TITLE))
    d.settle(0.5)
    d.run("xdotool", "windowactivate", "--sync", program.main.id)
    d.key("Next")
    # (Saved, the workspace closes without a question.)
    if not d.poll(lambda: not d.titled(here), d.WAIT):
        failures.append("after the PRZ window: PageDown does not flip")
    d.fail_with(failures)
