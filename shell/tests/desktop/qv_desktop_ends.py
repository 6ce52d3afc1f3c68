#!/usr/bin/env python3
"""The desktop driver (qv_desktop.py) leaves nothing behind, whatever way a
case ends, and tells a window that has closed by its name:

- a case killed outright (SIGKILL, as ctest ends a case that runs too long)
  or asked to end (SIGTERM) once the program's main window shows: its X
  server, window manager and program end with it, and the X server's
  socket goes;
- a window manager that never takes the screen, or ends at once: the start
  fails, naming it, after one more try, and ends the X server;
- a window that has closed: looking it up, reading its frame or owner,
  activating it fail naming it; picturing it is no failure.

Usage: qv_desktop_ends.py BUILD_BIN_FOLDER LAID_OUT_BASE
"""
import os
import re
import select
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True   # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qv_desktop as driver  # noqa: E402

DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qv_desktop.py")
CASE = "menu_letters_one_chart"   # any case: it is ended once the main window shows
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
    print(("ok      " if condition else "FAILED  ") + what, flush=True)


def process(pid):
    """(command name, start time, state) of `pid`, or None when there is none."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
    return name, rest[19], rest[0]


def descendants(pid):
    """The processes under `pid`, each as (pid, command name, start time)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            children.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            seen = process(child)
            if seen and seen[2] != "Z":
                found.append((child, seen[0], seen[1]))
                todo.append(child)
    return found


def still_up(processes):
    """Those of `processes` that still run (the same pid and start, not a zombie)."""
    up = []
    for pid, name, started in processes:
        seen = process(pid)
        if seen and seen[1] == started and seen[2] != "Z":
            up.append(f"{name} ({pid})")
    return up


def wait_until_gone(processes, timeout=30):
    end = time.monotonic() + timeout
    while still_up(processes) and time.monotonic() < end:
        time.sleep(0.2)
    return still_up(processes)


def case_ended_by(sig, build_bin, base):
    """A case ended by `sig` once its main window shows: nothing it started
    runs on."""
    how = signal.Signals(sig).name
    case = subprocess.Popen([sys.executable, DRIVER, CASE, build_bin, base], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True)
    said, end = b"", time.monotonic() + 4 * driver.MAIN_WAIT
    while b"main window up" not in said and time.monotonic() < end and case.poll() is None:
        if select.select([case.stdout], [], [], 0.5)[0]:
            said += os.read(case.stdout.fileno(), 4096)
    said = said.decode(errors="replace")
    if "main window up" not in said:
        if case.poll() is None:
            os.killpg(case.pid, signal.SIGKILL)
        case.wait()
        expect(False, f"{how}: the case brought its main window up: {said[-2000:]}")
        return
    m = re.search(r"X server on :(\d+)", said)
    display = m.group(1) if m else None
    started = descendants(case.pid)
    names = {name for _, name, _ in started}
    expect({"Xvfb", "openbox", "QV6"} <= names, f"{how}: the case runs Xvfb, openbox and QV6 (it runs {sorted(names)})")
    folders = [f for f in os.listdir(os.path.dirname(build_bin)) if f.startswith(f"{driver.CASE_FOLDER}{case.pid}_")]
    os.kill(case.pid, sig)
    rest = case.stdout.read().decode(errors="replace")
    status = case.wait(60)
    left = wait_until_gone(started)
    expect(not left, f"{how}: nothing the case started runs on (left: {left})")
    expect(display is not None and not os.path.exists(f"/tmp/.X11-unix/X{display}"),
           f"{how}: the socket of the X server :{display} is gone")
    if sig == signal.SIGTERM:
        expect(status == 1 and "ended by signal SIGTERM" in rest, f"{how}: the case fails, telling why: {rest[-500:]!r}")
        expect(folders and not any(os.path.exists(os.path.join(os.path.dirname(build_bin), f)) for f in folders),
               f"{how}: the case's folder {folders} is removed")
    else:
        # A killed driver cannot remove its folder: the next lay-out does.
        driver.remove_folders_of_killed_cases(os.path.dirname(build_bin))
        expect(folders and not any(os.path.exists(os.path.join(os.path.dirname(build_bin), f)) for f in folders),
               f"{how}: the killed case's folder {folders} is removed by the next lay-out")


def window_manager_fails(command, expected):
    """A desktop whose window manager is `command`: its start fails telling
    `expected`, and nothing it started runs on."""
    saved = driver.WINDOW_MANAGER, driver.WM_WAIT
    driver.WINDOW_MANAGER, driver.WM_WAIT = command, 3.0
    try:
        with driver.Desktop():
            expect(False, f"{command[0]}: the desktop came up")
    except driver.Failure as failure:
        text = str(failure)
        expect(expected in text and "attempt 2" in text, f"{command[0]}: the start fails after two tries: {text!r}")
    finally:
        driver.WINDOW_MANAGER, driver.WM_WAIT = saved
    expect(not descendants(os.getpid()), f"{command[0]}: nothing the start began runs on: {descendants(os.getpid())}")


def closed_window_told():
    """A window that closes: each look at it fails naming it, or, for its
    picture, gives one."""
    with driver.Desktop():
        driver.CLASS = "Xmessage"
        probe = driver.start(["xmessage", "-title", "Probe", "a window that closes"], stderr=subprocess.DEVNULL)
        shown = driver.wait_for('"Probe"', lambda: driver.titled("^Probe$"))[0]
        driver.note("Probe shown")
        driver.stop(probe)
        driver.wait_for("Probe to close", lambda: not driver.titled("^Probe$"))
        driver.note("Probe closed")
        looks = {
            "titled()[0]": lambda: driver.titled("^Probe$")[0],
            "Window()": lambda: driver.Window(shown.id),
            "frame_of()": lambda: driver.frame_of(shown),
            "transient_for()": lambda: driver.transient_for(shown),
            "windowactivate": lambda: driver.run("xdotool", "windowactivate", "--sync", shown.id),
        }
        for what, look in looks.items():
            try:
                look()
                expect(False, f"{what} of a closed window fails")
            except driver.Gone as gone:
                expect('"Probe"' in str(gone) and "Probe closed" in str(gone),
                       f"{what} of a closed window fails naming it and the step: {gone}")
        expect(len(driver.window_shot(shown)) == 40, "a closed window's picture is taken")
        expect(driver.windows() == [], "no window is listed once it closed")


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} BUILD_BIN_FOLDER LAID_OUT_BASE")
    build_bin, base = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for check in (closed_window_told, lambda: window_manager_fails(["false"], "ended with status 1"),
                  lambda: window_manager_fails(["sleep", "600"], "did not take the screen within 3 s")):
        try:
            check()
        except driver.Failure as failure:
            expect(False, str(failure))
        finally:
            driver.stop_all()
    for sig in (signal.SIGKILL, signal.SIGTERM):
        case_ended_by(sig, build_bin, base)
    if failures:
        print(f"FAILED: {len(failures)} check(s)")
        sys.exit(1)
    print("passed")


if __name__ == "__main__":
    main()
