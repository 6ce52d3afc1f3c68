"""A case of the desktop driver (qv_desktop.py) on the main window's
floating panels: the window manager minimizes a window together with the
window it stands over, so a panel it would minimize takes the main window
along. The case takes the program and the driver's module (its helpers)."""


def line_tools_panel_offers_no_minimizing(program, d):
    """The floating "Line Tools" panel, shown by "LT" (the left panel's first
    button of its seventh row): the window manager offers no minimizing of
    it, while it offers moving and closing it, and the main window stays up,
    neither hidden nor minimized."""
    program.open_chart()
    program.refresh()
    d.click(program.main.x + 15, program.main.y + 170)
    panel = d.wait_for('"Line Tools"', lambda: d.titled("^Line Tools$"))[0]
    frame = d.steady_frame(panel.id)
    d.note(f"Line Tools frame {frame}")
    failures = []
    allowed = d.run("xprop", "-id", panel.id, "_NET_WM_ALLOWED_ACTIONS", check=False)
    if "_NET_WM_ACTION_MINIMIZE" in allowed:
        failures.append(f"the window manager offers to minimize the panel: {allowed.strip()}")
    for action in ("_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"):
        if action not in allowed:
            failures.append(f"the window manager does not offer {action} for the panel: {allowed.strip()}")
    state = d.run("xprop", "-id", program.main.id, "_NET_WM_STATE", "WM_STATE", check=False)
    if "_NET_WM_STATE_HIDDEN" in state or "Iconic" in state:
        failures.append(f"the main window is minimized: {state.strip()}")
    d.fail_with(failures)
