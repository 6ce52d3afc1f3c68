#!/usr/bin/env python3
"""The main program on a real X desktop, driven by real X key and mouse events.

Each case starts its own X server (Xvfb on a display it picks itself) with
the openbox window manager, lays out a base folder as the run command does
(scripts/lay-out-base.sh), starts QV6 there (the portfolio manager Folimar5
for its own case) and drives it with xdotool: the
events go where the X server sends them, so an open menu grabs the keyboard
and the window manager decides activation, as on a user's desktop. Windows
are found from outside, by their titles and places (xdotool, xwininfo); what
a chart shows is compared through screenshots of it (import).

Usage: qv_desktop.py CASE BUILD_BIN_FOLDER [LAID_OUT_BASE]
       qv_desktop.py --lay-out BUILD_BIN_FOLDER LAID_OUT_BASE
A case copies LAID_OUT_BASE, a base laid out once before the cases, when it
is given and laid out; else it lays out a base of its own.
"""
import ctypes
import hashlib
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import qv_desktop_failed_opens
import qv_desktop_flip_lock
import qv_desktop_floating_panels
import qv_desktop_indicator_print
import qv_desktop_price_projection
import qv_desktop_main_place
import qv_desktop_own_files
import qv_desktop_question_focus
import qv_desktop_tool_places
import qv_desktop_ways_out
import qv_desktop_report_panes
import qv_desktop_right_to_left
import qv_desktop_view_range

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
CLASS = "Quovane"      # the program's windows' class (WM_CLASS); the program started sets it
MAIN_TITLE = r"^Quovane "
WAIT = 15.0            # the longest wait for one window or change
# A busy machine starts the X server and the window manager slowly: each is
# waited for up to this long, and started once more when it does not come up.
SERVER_WAIT = 60.0
WM_WAIT = 60.0
# No session manager: one the driver happens to run under must not hold it up.
WINDOW_MANAGER = ["openbox", "--sm-disable"]
MAIN_WAIT = 60.0       # the longest wait for the program's main window
CASE_FOLDER = "qv_desktop_"   # a case's folder beside the build's programs: this, the driver's pid, "_"


class Failure(Exception):
    pass


class Gone(Failure):
    """A window the case needed had closed."""


STARTED = time.monotonic()
LAST_STEP = "start"
DESKTOP = None   # the case's desktop, once up


def note(text):
    """A step of the case, with the seconds since it started (shown when it fails)."""
    global LAST_STEP
    LAST_STEP = text
    print(f"{time.monotonic() - STARTED:6.1f} s  {text}", flush=True)


# ---- the processes a case starts ----

DRIVER = os.getpid()
LIBC = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
CHILDREN = []   # the processes started, each the leader of a process group of its own


def start(args, death_signal=signal.SIGKILL, **options):
    """`args` started in a process group of its own that gets `death_signal`
    when the driver ends, however it ends (also killed outright): no X
    server, window manager or program outlives its case. stop_all() ends
    the groups on every other way out."""
    def in_the_child():
        LIBC.prctl(PR_SET_PDEATHSIG, int(death_signal))
        if os.getppid() != DRIVER:   # the driver ended before the line above took effect
            os._exit(1)

    process = subprocess.Popen(args, preexec_fn=in_the_child, start_new_session=True, **options)
    CHILDREN.append(process)
    return process


def stop(process, grace=5.0):
    """Ends `process` and whatever it started in its group: SIGTERM first
    when `grace` is given (an X server then removes its socket), SIGKILL when
    that does not end it within `grace` seconds."""
    for sig in ((signal.SIGTERM, signal.SIGKILL) if grace else (signal.SIGKILL,)):
        if process.poll() is not None:   # reaped: its number may be another's by now
            break
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(grace if sig == signal.SIGTERM else 10)
            break
        except subprocess.TimeoutExpired:
            continue
    if process in CHILDREN:
        CHILDREN.remove(process)


def stop_all():
    """Ends every process the case started and did not end yet, the last started first."""
    for process in reversed(list(CHILDREN)):
        stop(process)


class Ended(Failure):
    """The driver was asked to end (SIGTERM, SIGHUP, SIGINT)."""


def ended_by(sig, frame):
    for other in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):   # the way out is not cut short
        signal.signal(other, signal.SIG_IGN)
    raise Ended(f"ended by signal {signal.Signals(sig).name} while {LAST_STEP}")


# The titles of windows seen, by id: a failure on a window that has closed names it.
TITLES = {}


def window_name(wid):
    title = TITLES.get(str(wid))
    return f'"{title}" ({wid})' if title else f"window {wid}"


def run(*args, check=True, text=True, timeout=4 * WAIT):
    # Bounded: "xdotool windowactivate --sync" waits for ever on a window the
    # window manager will not activate (one under a modal box).
    try:
        done = subprocess.run(list(args), capture_output=True, text=text, errors="replace" if text else None,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        if check:
            raise Failure(f"{' '.join(args)} did not end within {timeout:.0f} s")
        return "" if text else b""
    if check and done.returncode != 0:
        error = done.stderr if text else done.stderr.decode(errors="replace")
        if re.search(r"bad ?window|no such window|no window with specified id", error, re.IGNORECASE):
            wid = next((a for a in args[1:] if re.fullmatch(r"0x[0-9a-fA-F]+|\d{4,}", a)), "?")
            raise Gone(f"{window_name(wid)} had closed when {LAST_STEP}: {' '.join(args)}")
        raise Failure(f"{' '.join(args)} failed: {error}")
    return done.stdout


def wait_for(what, probe, timeout=WAIT):
    """The first true answer of probe(), asked until `timeout` runs out."""
    began = time.monotonic()
    end = began + timeout
    while True:
        got = probe()
        if got:
            if time.monotonic() - began > timeout / 3:   # what a busy machine makes slow, for the log
                note(f"waited {time.monotonic() - began:.1f} s for {what}")
            return got
        if time.monotonic() > end:
            raise Failure(f"waited {timeout:.0f} s for {what}")
        time.sleep(0.1)


def settle(seconds=0.6):
    time.sleep(seconds)


def read_line(fd, process, timeout):
    """The first line `process` writes to `fd` within `timeout` seconds, or
    "" when it ends or stays silent that long."""
    got, end_at = b"", time.monotonic() + timeout
    while b"\n" not in got and time.monotonic() < end_at:
        if select.select([fd], [], [], 0.2)[0]:
            chunk = os.read(fd, 64)
            if not chunk:
                break
            got += chunk
        elif process.poll() is not None:
            break
    return got.decode(errors="replace").strip() if b"\n" in got else ""


def output_of(log):
    log.seek(0)
    return log.read()[-2000:].strip() or "nothing"


class Started:
    """What a case starts in a with-statement: a start that fails partway
    ends what it began (__exit__ runs then too)."""

    def __enter__(self):
        try:
            self.begin()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self


class Desktop(Started):
    """An X server of its own with a window manager, its screen of `size`
    (the one SCREEN holds unless given). Ended whatever way the case ends
    (see start())."""

    def __init__(self, size=None):
        global SCREEN
        if size:
            SCREEN = (0, 0) + tuple(size)

    def begin(self):
        global DESKTOP
        self.xvfb = self.wm = None
        self.start_server()
        self.start_window_manager()
        DESKTOP = self

    def hold_window_manager(self):
        """The window manager stopped where it stands: windows shown
        meanwhile wait to be framed, as on a desktop too busy to frame them
        at once, until release_window_manager()."""
        os.kill(self.wm.pid, signal.SIGSTOP)

    def release_window_manager(self):
        os.kill(self.wm.pid, signal.SIGCONT)

    def start_server(self):
        """Xvfb on a display it picks itself (-displayfd: no two cases can
        pick one display), once more when it gives no display in time."""
        problems = []
        for attempt in (1, 2):
            read, write = os.pipe()
            log = tempfile.TemporaryFile("w+")
            self.xvfb = start(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[2]}x{SCREEN[3]}x24",
                               "-nolisten", "tcp"],
                              death_signal=signal.SIGTERM, pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=log)
            os.close(write)
            try:
                number = read_line(read, self.xvfb, SERVER_WAIT)
            finally:
                os.close(read)
            if number:
                os.environ["DISPLAY"] = ":" + number
                for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
                    os.environ.pop(name, None)
                note(f"X server on :{number}")
                return
            state = "ended" if self.xvfb.poll() is not None else f"gave no display within {SERVER_WAIT:.0f} s"
            stop(self.xvfb)
            problems.append(f"Xvfb {state} (attempt {attempt}), its output: {output_of(log)}")
        self.xvfb = None
        raise Failure("the X server did not start:\n" + "\n".join(problems))

    @staticmethod
    def window_manager_up():
        """Whether a window manager runs on the display: the root window names
        its check window, and that window names itself (the window manager
        sets both once it holds the screen and redirects its windows)."""
        # Each question bounded well inside the wait: one that hangs is asked again.
        ask = lambda *where: run("xprop", *where, "_NET_SUPPORTING_WM_CHECK", check=False, timeout=WM_WAIT / 6)
        m = re.search(r"window id # (0x[0-9a-f]+)", ask("-root"))
        return bool(m) and m.group(1) in ask("-id", m.group(1))

    def start_window_manager(self):
        """The window manager, waited for until it holds the screen; started
        once more when it ends or does not come up in time."""
        problems = []
        for attempt in (1, 2):
            log = tempfile.TemporaryFile("w+")
            self.wm = start(WINDOW_MANAGER, death_signal=signal.SIGTERM, stdout=log,
                            stderr=subprocess.STDOUT)
            end_at = time.monotonic() + WM_WAIT
            while self.wm.poll() is None and time.monotonic() < end_at:
                if self.window_manager_up():
                    note("window manager up")
                    return
                time.sleep(0.1)
            state = f"ended with status {self.wm.returncode}" if self.wm.poll() is not None else \
                f"did not take the screen within {WM_WAIT:.0f} s"
            stop(self.wm)
            problems.append(f"{WINDOW_MANAGER[0]} {state} (attempt {attempt}), its output: {output_of(log)}")
        self.wm = None
        raise Failure("the window manager did not start:\n" + "\n".join(problems))

    def __exit__(self, *exc):
        if self.wm is not None and self.wm.poll() is None:
            self.release_window_manager()   # a held one ends too
        for p in (self.wm, self.xvfb):
            if p is not None:
                stop(p)


class Window:
    """A window as it shows now: Gone when it has closed."""

    def __init__(self, wid, geometry=None, popup=False, title=None):
        self.id = wid
        self.popup = popup
        if geometry is None:
            info = run("xwininfo", "-id", wid)
            field = lambda name: re.search(name + r":\s+(-?\d+)", info)
            values = [field(n) for n in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
            geometry = tuple(int(v.group(1)) if v else 0 for v in values)
        self.x, self.y, self.width, self.height = geometry
        if title is None:
            title = "" if popup else run("xdotool", "getwindowname", wid)
        self.title = title.strip()
        if self.title:
            TITLES[str(wid)] = self.title

    def __repr__(self):
        return f'"{self.title}" {self.width}x{self.height}+{self.x}+{self.y}' if not self.popup else \
            f"popup {self.width}x{self.height}+{self.x}+{self.y}"


# A line of "xwininfo -root -tree": its indent (five spaces for a child of
# the root), id, title, size and place on the screen.
TREE_LINE = re.compile(r'^( +)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"[^"]*" (?:"[^"]*"|\(none\)))?\)'
                       r'\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$')


def windows(framed=True):
    """The program's windows that show: its menus and other popups (windows
    the window manager does not frame, so children of the screen's root),
    and, unless `framed` is false, its framed windows with their titles.
    Two runs of the tools, whatever the number of windows: on a busy
    machine each run takes a while."""
    ids = run("xdotool", "search", "--onlyvisible", "--class", CLASS, check=False).split()
    tree = {}
    for line in run("xwininfo", "-root", "-tree", check=False).splitlines():
        m = TREE_LINE.match(line)
        if m:
            tree[int(m.group(2), 16)] = m
    found = []
    for wid in ids:
        m = tree.get(int(wid))
        if not m:   # closed since the search
            continue
        popup = len(m.group(1)) == 5
        if popup or framed:
            geometry = (int(m.group(6)), int(m.group(7)), int(m.group(4)), int(m.group(5)))
            found.append(Window(wid, geometry, popup=popup, title="" if popup else m.group(3) or ""))
    return [w for w in found if w.width > 1 and w.height > 1]


class Shown(list):
    """Windows found by what `what` names: taking one when none shows is a
    failure that names the window and the step, not an IndexError."""

    def __init__(self, found, what):
        super().__init__(found)
        self.what = what

    def __getitem__(self, index):
        try:
            return super().__getitem__(index)
        except IndexError:
            raise Gone(f"{self.what} had closed when {LAST_STEP}") from None


def frame_of(window):
    """The window's frame on the screen as (x, y, width, height): its client
    area with the borders and title bar the window manager put around it."""
    left = right = top = bottom = 0
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)",
                  run("xprop", "-id", window.id, "_NET_FRAME_EXTENTS"))
    if m:
        left, right, top, bottom = (int(v) for v in m.groups())
    return (window.x - left, window.y - top, window.width + left + right, window.height + top + bottom)


def transient_for(window):
    """The window that owns `window` (its WM_TRANSIENT_FOR), or None."""
    m = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-id", window.id, "WM_TRANSIENT_FOR"))
    return int(m.group(1), 16) if m else None


def overlap(a, b):
    """Whether two frames (x, y, width, height) cover a common pixel."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


SCREEN = (0, 0, 1600, 1000)


def on_screen(frame):
    return frame[0] >= 0 and frame[1] >= 0 and frame[0] + frame[2] <= SCREEN[2] and frame[1] + frame[3] <= SCREEN[3]


def titled(pattern):
    name = re.sub(r"\\(.)", r"\1", pattern.strip("^$"))
    return Shown([w for w in windows() if not w.popup and re.search(pattern, w.title)], f'the window "{name}"')


def popups():
    return Shown(windows(framed=False), "the menu")


def key(*keys):
    run("xdotool", "key", "--clearmodifiers", *keys)


def click(x, y, button=1):
    run("xdotool", "mousemove", str(x), str(y))
    settle(0.15)
    run("xdotool", "click", str(button))


def move(x, y):
    run("xdotool", "mousemove", str(x), str(y))


def lay_out(build_bin, base, env, data=True):
    """The programs of `build_bin` in `base`'s bin (linked where the file
    system allows) and, when `data`, the base laid out around them as the run
    command lays out its demo base."""
    programs = ["QV6", "qvsetup", "qvmaketables", "qvdemo"]
    if os.path.exists(os.path.join(build_bin, "Folimar5")):
        programs.append("Folimar5")
    programs += [f for f in os.listdir(build_bin) if f.startswith("lib") and f.endswith(".so")]
    if data:
        subprocess.run(["bash", os.path.join(TOP, "scripts", "lay-out-base.sh"), build_bin, base] + programs,
                       check=True, env=env, stdout=subprocess.DEVNULL)
        return
    os.makedirs(os.path.join(base, "bin"), exist_ok=True)
    for f in programs:
        source, target = os.path.join(build_bin, f), os.path.join(base, "bin", f)
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)


class Program(Started):
    """QV6 (or `name`, the portfolio manager) in a base folder laid out as the
    run command lays out its demo base: a copy of `template` (a base laid out
    so before) when there is one, else one laid out for it."""

    def __init__(self, build_bin, template=None, name="QV6", window_class="Quovane", main_title=MAIN_TITLE,
                 prepare=None):
        self.build_bin = build_bin
        self.template = template
        self.name = name
        self.window_class = window_class
        self.main_title = main_title
        self.prepare = prepare   # called with the base folder before the program starts

    def begin(self):
        self.process = self.log = None
        # Beside the build's programs, so that they are linked there, not copied;
        # named by the driver, so that a later lay-out removes it when the driver was killed.
        self.folder = tempfile.mkdtemp(prefix=f"{CASE_FOLDER}{DRIVER}_", dir=os.path.dirname(self.build_bin))
        base = os.path.join(self.folder, "base")
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        if self.template and os.path.isdir(os.path.join(self.template, "db")):
            top = os.path.abspath(self.template)
            shutil.copytree(top, base, ignore=lambda folder, names: ["bin"] if os.path.abspath(folder) == top else [])
            lay_out(self.build_bin, base, env, data=False)
        else:
            lay_out(self.build_bin, base, env)
        if self.prepare:
            self.prepare(base)
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        # A runtime folder of its own: the single-instance lock is this case's alone.
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=runtime)
        self.base, self.env = base, env
        self.log = open(os.path.join(self.folder, "program.log"), "w")
        global CLASS
        CLASS = self.window_class
        note("base laid out")
        self.launch()

    def launch(self, created=None, settle_for=1.0):
        """The program started in its base; `created`, when given, is called
        as soon as its main window exists, before it is waited for on the
        screen; the main window then settles for `settle_for` seconds."""
        self.process = start([os.path.join(self.base, "bin", self.name)], cwd=self.base, env=self.env,
                             stdout=self.log, stderr=subprocess.STDOUT)
        if created:
            wait_for(f"the main window of {self.name} made",
                     lambda: self.alive() or run("xdotool", "search", "--name", self.main_title, check=False).split(),
                     MAIN_WAIT)
            created()
        # The program that ends before its window shows fails the case at once.
        self.main = wait_for(f"the main window of {self.name}", lambda: self.alive() or titled(self.main_title),
                             MAIN_WAIT)[0]
        note("main window up")
        settle(settle_for)
        run("xdotool", "windowactivate", "--sync", self.main.id)
        settle()

    def restart(self, created=None):
        """The program ended as the user ends it (File > Exit by its letters;
        the workspace holds no changes, so nothing is asked) and started
        again in the same base (see launch())."""
        run("xdotool", "windowactivate", "--sync", self.main.id)
        key("alt+f")
        wait_for("the File menu", popups)
        settle(0.2)
        key("x")
        end = time.monotonic() + MAIN_WAIT
        while self.process.poll() is None and time.monotonic() < end:
            time.sleep(0.1)
        if self.process.poll() is None:
            raise Failure(f"{self.name} did not end after File > Exit (a question left up?): {windows()}")
        if self.process.returncode != 0:
            raise Failure(f"{self.name} ended with status {self.process.returncode}")
        CHILDREN.remove(self.process)
        note(f"{self.name} ended")
        # What the restart is for waits for its own signs of being ready.
        self.launch(created, settle_for=0.2)

    def __exit__(self, *exc):
        if self.process is not None:
            stop(self.process, grace=0)
        if self.log is not None:
            self.log.close()
            if exc[0] is not None:
                with open(self.log.name) as log:
                    sys.stderr.write(log.read()[-4000:])
        shutil.rmtree(self.folder, ignore_errors=True)

    def alive(self):
        if self.process.poll() is not None:
            raise Failure(f"{self.name} ended (status {self.process.returncode}) when {LAST_STEP}")

    def refresh(self):
        try:
            self.main = Window(self.main.id)
        except Gone:
            self.alive()   # the program's end, when it ended, is the failure to tell
            raise

    # The menu bar stands at the top of the main window's client area.
    def menu_bar_y(self):
        return self.main.y + 10

    def menu_titles(self):
        """The left edge of each menu's title, left to right, found by opening
        the first menu with a click and moving the mouse along the bar: an
        open menu follows the mouse, and each menu opens under its title.
        One xdotool run moves the mouse step by step and tells after each
        step where the mouse is and where the program's windows are."""
        self.refresh()
        click(self.main.x + 12, self.menu_bar_y())
        wait_for("the first menu", popups)
        steps = []
        for dx in range(8, 760, 12):
            steps += ["mousemove", str(self.main.x + dx), str(self.menu_bar_y()), "sleep", "0.04", "getmouselocation",
                      "search", "--onlyvisible", "--class", CLASS, "getwindowgeometry", "%@"]
        edges, window = [], None
        for line in run("xdotool", *steps, check=False).splitlines():
            if line.startswith("x:"):
                shown = None
            elif line.startswith("Window "):
                window = line.split()[1]
            elif "Position:" in line and window != self.main.id and shown is None:
                shown = int(line.split()[1].split(",")[0])
                if not edges or abs(shown - edges[-1]) > 4:
                    edges.append(shown)
        key("Escape")
        wait_for("the menus to close", lambda: not popups())
        note(f"menu titles at {edges}")
        return edges

    def open_menu_by_click(self, edge):
        """Opens the menu whose title begins at `edge` by a click on it."""
        click(edge + 8, self.menu_bar_y())
        return wait_for("the menu", popups)

    def close_everything(self):
        """Escape until no menu and no window but the main one shows."""
        for _ in range(10):
            shown = windows()
            extra = [w for w in shown if w.popup] or [w for w in shown if w.id != self.main.id]
            if not extra:
                return
            if not extra[0].popup:
                run("xdotool", "windowactivate", extra[0].id, check=False)
                time.sleep(0.2)
            key("Escape")
            end = time.monotonic() + 1.5
            while time.monotonic() < end and any(w.id == extra[0].id for w in windows()):
                time.sleep(0.1)
        raise Failure(f"windows left open: {windows()}")

    def open_chart(self):
        """A chart window, opened as the user does: Ctrl+N, the first chart, Return."""
        before = self.chart_shot()
        run("xdotool", "windowactivate", "--sync", self.main.id)
        key("ctrl+n")
        wait_for('"Load a Data File"', lambda: titled("^Load a Data File$"))
        settle()
        key("Return")
        wait_for("the dialog to close", lambda: not titled("^Load a Data File$"))
        wait_for("the chart", lambda: self.chart_shot() != before)
        settle(1.0)
        note("chart open")

    def chart_shot(self):
        """The pixels of the main window's work area, as one value."""
        self.refresh()
        area = f"{self.main.width - 130}x{self.main.height - 120}+70+60"
        return hashlib.sha1(run("import", "-window", self.main.id, "-crop", area, "rgb:-", check=False,
                                text=False)).hexdigest()


# ---- the cases ----

def settled_shot(program, timeout=WAIT):
    """The chart's picture once it holds still: the same twice in a row, a
    moment apart (a repaint after a close may come late on a busy machine);
    the last one when it never holds still within `timeout`."""
    end = time.monotonic() + timeout
    last = program.chart_shot()
    while True:
        time.sleep(0.3)
        now = program.chart_shot()
        if now == last or time.monotonic() > end:
            return now
        last = now


def closed_and_compared(program, chart, what, failures):
    """Closes what `what` left open; notes a failure when the chart no longer
    shows as `chart` showed it. The chart as it shows now, settled."""
    program.close_everything()
    # The chart as it showed, waited for (its repaint comes when the machine
    # gets to it); else the picture it settles at is the one compared.
    def as_it_was():
        return chart if program.chart_shot() == chart else None

    try:
        return wait_for(f"the chart as it was after {what}", as_it_was)
    except Failure:
        now = settled_shot(program)
    if now != chart:
        failures.append(f"{what}: the chart changed")
    return now


def fail_with(failures):
    if failures:
        raise Failure("\n".join(failures))


# Letters of the menus' items, each with the window it opens (its title) or
# "submenu"; the menus by their place on the bar with charts open.
MENUS = ["File", "Edit", "Workspaces", "Chart", "Indicators", "Scans", "Reports", "Statistics", "Tools",
         "Matrix Cycles", "Help"]
LETTERS = [
    ("File", "n", "^Load a Data File$"),
    ("Workspaces", "o", None),   # "Open Workspace...": with no workspace saved, a box says so
    ("Workspaces", "s", "^Save Workspace$"),
    ("Chart", "b", "submenu"),
    ("Chart", "t", "^Open$"),
    ("Indicators", "r", "^Relative Strength Index$"),
    ("Tools", "c", "^Compare Two Swings$"),
    ("Tools", "f", "^Future and Past Dates$"),
    ("Help", "a", "^About Quovane$"),
]


def menu_letters(program, charts):
    for _ in range(charts):
        program.open_chart()
    edges = program.menu_titles()
    if len(edges) != len(MENUS):
        raise Failure(f"found {len(edges)} menus on the bar, not {len(MENUS)}")
    failures = []
    chart = settled_shot(program)
    for menu, letter, expected in LETTERS:
        note(f"{menu}, {letter}")
        program.alive()
        before = {w.id for w in windows()}
        menu_popup = program.open_menu_by_click(edges[MENUS.index(menu)])[0]
        settle(0.2)
        key(letter)

        pressed = time.monotonic()

        def outcome():
            now = windows()
            new = [w for w in now if w.id not in before and not w.popup]
            open_popups = [w for w in now if w.popup]
            if new:
                return "window", new
            if any(p.x != menu_popup.x or p.y != menu_popup.y for p in open_popups):
                return "submenu", open_popups
            if not open_popups:
                # A window the item opens may take a while to show on a busy machine.
                return ("closed", []) if time.monotonic() > pressed + WAIT / 3 else None
            return None

        try:
            got = wait_for(f"{menu}, {letter}", outcome, WAIT)
        except Failure:
            got = ("menu still open", popups())
        what = f"{menu} clicked, then {letter!r}"
        note(f"{what}: {got[0]} {got[1]}")
        if expected == "submenu":
            if got[0] != "submenu":
                failures.append(f"{what}: no submenu but {got[0]} {got[1]}")
        elif got[0] != "window":
            failures.append(f"{what}: no window opened but {got[0]} {got[1]}")
        elif expected and not any(re.search(expected, w.title) for w in got[1]):
            failures.append(f"{what}: opened {got[1]}")
        chart = closed_and_compared(program, chart, what, failures)
    fail_with(failures)


def keys_behind_menus(program):
    program.open_chart()
    program.open_chart()
    program.refresh()
    # A point of the active chart's pane: the chart windows open at the work
    # area's top left, each a little below and right of the one before.
    pane = (program.main.x + 300, program.main.y + 230)

    def open_file_by_click():
        program.open_menu_by_click(program.main.x + 4)

    def open_chart_by_alt():
        run("xdotool", "windowactivate", "--sync", program.main.id)
        key("alt+c")
        wait_for("the Chart menu", popups)

    def open_pane_popup():
        click(*pane, button=3)
        wait_for("the chart's popup", popups)

    failures = []
    for how, open_menu in (("File clicked", open_file_by_click), ("Chart by Alt", open_chart_by_alt),
                           ("the chart's popup", open_pane_popup)):
        # What opening and closing the menu alone leaves (a right click on
        # the pane picks its bar).
        open_menu()
        program.close_everything()
        chart = settled_shot(program)
        # The keys one after the other while the menu stays open: each was
        # seen to act behind an open menu.
        note(f"keys with {how} open")
        program.alive()
        before = {w.id for w in windows()}
        open_menu()
        settle(0.2)
        for keys in ("ctrl+n", "ctrl+w", "shift+Next", "j"):
            key(keys)
            settle(0.3)
        settle(0.5)
        new = [w for w in windows() if w.id not in before and not w.popup]
        if new:
            failures.append(f"Ctrl+N, Ctrl+W, Shift+PageDown and J with {how} open opened {new}")
        chart = closed_and_compared(program, chart, f"Ctrl+N, Ctrl+W, Shift+PageDown and J with {how} open",
                                    failures)
    fail_with(failures)


def long_workspace_name(program):
    program.open_chart()
    program.refresh()
    width = program.main.width
    name = "w" * 200
    # "Save Workspace As..." by its letters.
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+k")
    wait_for("the Workspaces menu", popups)
    key("a")
    dialog = wait_for('"Save Workspace"', lambda: titled("^Save Workspace$"))[0]
    settle()
    # The name box "Save as": right of the groups, above the buttons.
    click(dialog.x + dialog.width * 2 // 3, dialog.y + dialog.height - 50)
    settle(0.3)
    run("xdotool", "type", "--delay", "1", name)
    key("Return")
    wait_for("the caption with the name", lambda: titled(MAIN_TITLE + ".*" + name))
    settle(1.0)
    program.refresh()
    note(f"main window {program.main}")
    if program.main.width != width:
        raise Failure(f"the main window went from {width} to {program.main.width} px wide")
    if program.main.x + program.main.width > 1600:
        raise Failure(f"the main window is past the screen: {program.main}")
    run("xdotool", "windowsize", program.main.id, str(width - 200), str(program.main.height))
    wait_for("the main window to be narrowed", lambda: Window(program.main.id).width < width, 5)


def rhythm_zone_detail(program):
    """Reports, "Time Rhythm Zone (TRZ)", its "Details..." clicked as soon as
    it shows, Escape on the detail: the keyboard is back in the TRZ window,
    which the next Escape closes. Asked several times: the window manager's
    answers come in varying order."""
    program.open_chart()
    edges = program.menu_titles()
    failures = []
    for attempt in range(8):
        program.alive()
        program.open_menu_by_click(edges[MENUS.index("Reports")])
        key("Down", "Down", "Down", "Return")
        trz = wait_for('"Time Rhythm Zones"', lambda: titled("^Time Rhythm Zones$"))[0]
        click(trz.x + trz.width - 60, trz.y + trz.height - 30)
        wait_for("the detail", lambda: titled("^Time Rhythm Zone Detail$"))
        settle(0.2)
        key("Escape")
        wait_for("the detail to close", lambda: not titled("^Time Rhythm Zone Detail$"))
        settle(0.8)
        key("Escape")
        try:
            wait_for("the TRZ window to close", lambda: not titled("^Time Rhythm Zones$"), 3)
        except Failure:
            active = run("xdotool", "getactivewindow", check=False).strip()
            failures.append(f"attempt {attempt + 1}: Escape after the detail went to "
                            f'"{Window(active).title if active else "none"}", the TRZ window stays')
            program.close_everything()
        note(f"attempt {attempt + 1} done")
    if failures:
        raise Failure("\n".join(failures))


def steady_frame(window_id):
    """The frame of the window `window_id` once it has stood still for 0.5 s
    (bounded by WAIT): its last frame seen, however it ends."""
    last = frame_of(Window(window_id))
    still_since = time.monotonic()
    end = still_since + WAIT
    while time.monotonic() < end and time.monotonic() - still_since < 0.5:
        time.sleep(0.1)
        now = frame_of(Window(window_id))
        if now != last:
            last, still_since = now, time.monotonic()
    return last


def swing_file_dialogs(program):
    """F5 and F4 in turn, twelve times: "Load Primary Swing File" and "Load
    Reference Swing File" open each time at one place, their title bars on
    the screen, owned by the main window, however the window manager's
    answers and the table's filling come in order."""
    program.open_chart()
    failures = []
    places = {}
    for attempt in range(12):
        program.alive()
        primary = attempt % 2 == 0
        title = "^Load Primary Swing File$" if primary else "^Load Reference Swing File$"
        run("xdotool", "windowactivate", "--sync", program.main.id)
        key("F5" if primary else "F4")
        dialog = wait_for(title, lambda: titled(title))[0]
        # The table fills and the width is fitted while the window manager
        # frames the window: its place is read once it has stood still for
        # 0.5 s, which a busy machine may take a while to reach.
        settle(0.8)
        frame = steady_frame(dialog.id)
        dialog = Window(dialog.id)
        note(f"attempt {attempt + 1}: {dialog}, frame {frame}")
        if not on_screen(frame):
            failures.append(f"attempt {attempt + 1}: {dialog.title} stands at {frame}, off the screen")
        if transient_for(dialog) != int(program.main.id):
            failures.append(f"attempt {attempt + 1}: {dialog.title} is not owned by the main window")
        first = places.setdefault(dialog.title, frame)
        if frame != first:
            failures.append(f"attempt {attempt + 1}: {dialog.title} at {frame}, the first time at {first}")
        key("Escape")
        wait_for("the dialog to close", lambda: not titled(title))
        settle(0.3)
    fail_with(failures)


def tools_item(program, *keys):
    """The Tools menu opened by its letter, then `keys` in it."""
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+t")
    wait_for("the Tools menu", popups)
    key(*keys)


def new_windows(before):
    return [w for w in windows() if w.id not in before]


def close_what_opened(before, settle_for=0.2):
    """Esc to each window (not a popup) opened since `before`, then to each
    open popup: what a try that missed opened is closed."""
    for w in new_windows(before):
        if not w.popup:
            run("xdotool", "windowactivate", "--sync", w.id, check=False)
            key("Escape")
    for _ in popups():
        key("Escape")
    settle(settle_for)


def open_calendar(program):
    """Tools > Calendar, as the user finds it: "Calendar" has no letter, so
    the items one after the other until it opens. The calendar's window."""
    for downs in range(1, 16):
        before = {w.id for w in windows()}
        tools_item(program, *(["Down"] * downs), "Return")
        settle(0.8)
        new = [w for w in windows() if w.id not in before and not w.popup]
        calendar = next((w for w in new if w.title == "Calendar"), None)
        if calendar:
            return calendar
        close_what_opened(before, 0.3)
    raise Failure("Tools > Calendar was not reached")


def date_tools_together(program):
    """Tools > Calendar, which stays on top, then Tools > Future and Past
    Dates and, once that is closed, Tools > Time Between 2 Dates (each holds
    the charts to the active one, which leaves the Tools menu off while it
    shows): neither comes up under the calendar; each stands wholly on the
    screen, owned by the main window."""
    program.open_chart()
    calendar = open_calendar(program)
    failures = []

    def check(w):
        frame = frame_of(w)
        note(f"{w.title} at {frame}")
        if not on_screen(frame):
            failures.append(f"{w.title} stands at {frame}, off the screen")
        if transient_for(w) != int(program.main.id):
            failures.append(f"{w.title} is not owned by the main window")
        return frame

    calendar_frame = check(Window(calendar.id))
    for letter, title in (("f", "^Future and Past Dates$"), ("b", "^Time Between Dates$")):
        tools_item(program, letter)
        w = wait_for(title, lambda: titled(title))[0]
        settle(0.8)
        frame = check(Window(w.id))
        if overlap(frame, calendar_frame):
            failures.append(f"{w.title} at {frame} comes up under the Calendar at {calendar_frame}")
        run("xdotool", "windowactivate", "--sync", w.id, check=False)
        key("Escape")
        wait_for(f"{w.title} to close", lambda: not titled(title))
        settle(0.3)
    fail_with(failures)


# ---- drop-down lists ----

def window_shot(window):
    """The pixels of a window, as one value."""
    # Cut from the screen: "import -window ID" can wait for ever on a dialog's own window.
    area = f"{window.width}x{window.height}+{window.x}+{window.y}"
    return hashlib.sha1(run("import", "-window", "root", "-crop", area, "rgb:-", check=False, text=False)).hexdigest()


def new_popups(before):
    return [p for p in popups() if p.id not in before]


def poll(probe, timeout):
    """probe()'s first true answer within `timeout` seconds, else None."""
    end = time.monotonic() + timeout
    while True:
        got = probe()
        if got or time.monotonic() > end:
            return got
        time.sleep(0.05)


def pick(title, arrow, enter):
    """F4 opens the list that holds the keyboard in the dialog `title`;
    `arrow`, then `enter`. What went wrong, or None when the list opened,
    closed again and the dialog stays."""
    key("F4")
    if not poll(popups, 2):
        return "F4 does not open the list"
    settle(0.1)
    key(arrow)
    settle(0.1)
    key(enter)
    if not poll(lambda: not popups(), 3):
        key("Escape")
        poll(lambda: not popups(), 3)
        return f"{enter} left the list open"
    settle(0.15)
    if not titled(f"^{re.escape(title)}$"):
        return f"{enter} ended the dialog"
    return None


def closed_list_shot(dialog):
    """With a list open that F4 opened: Escape closes it; the dialog's pixels
    then, as it shows with the list holding the keyboard."""
    key("Escape")
    poll(lambda: not popups(), 3)
    settle(0.2)
    return window_shot(dialog)


def try_list(dialog, title, before, where, failures):
    """The list F4 opens in `dialog`, which showed as `before` with the list
    closed: Down and Return pick the next entry, which the dialog then shows;
    the way back and KP_Enter pick the first entry again, which the dialog
    shows as before. A list whose Down shows nothing new is tried with Up
    (its last entry was chosen)."""
    for there, back in (("Down", "Up"), ("Up", "Down")):
        problem = pick(title, there, "Return")
        if problem:
            failures.append(f"{where}: {problem}")
            return
        if window_shot(dialog) != before:
            break
    else:
        note(f"{where}: a list of one entry")
        return
    problem = pick(title, back, "KP_Enter")
    if problem:
        failures.append(f"{where}: {problem}")
    elif window_shot(dialog) != before:
        failures.append(f"{where}: KP_Enter did not show the first entry again")


def shown_ids():
    """The program's windows that show, popups included, by id."""
    return set(run("xdotool", "search", "--onlyvisible", "--class", CLASS, check=False).split())


def tab_and_f4(tab):
    """Tab (when `tab`), then F4, in one run of xdotool: the program's windows
    that show a moment later, by id."""
    steps = (["key", "--clearmodifiers", "Tab"] if tab else []) + ["key", "--clearmodifiers", "F4", "sleep", "0.3"]
    return set(run("xdotool", *steps, "search", "--onlyvisible", "--class", CLASS, check=False).split())


def drop_down_lists_of(title, failures, max_stops=60):
    """Every drop-down list the keyboard reaches in the dialog `title`: Tab
    from stop to stop, F4 at each (it opens the list of a drop-down list and
    the calendar of a date field, and nothing elsewhere). The walk ends where
    it began: at the first list, showing as it did. How many lists it met."""
    dialog = wait_for(f'"{title}"', lambda: titled(f"^{re.escape(title)}$"))[0]
    settle(0.5)
    move(1, 1)   # the mouse over no control of the dialog
    windows_up = shown_ids()
    first = None
    lists = 0
    for stop in range(max_stops):
        if not tab_and_f4(stop > 0) - windows_up:
            continue
        if not poll(popups, 2):
            continue
        before = closed_list_shot(dialog)
        if before == first:
            break
        first = first or before
        lists += 1
        try_list(dialog, title, before, f'"{title}", list {lists} (stop {stop + 1})', failures)
        if not titled(f"^{re.escape(title)}$"):
            raise Failure("\n".join(failures))
    note(f'"{title}": {lists} drop-down lists')
    return lists


# Dialogs with drop-down lists, each opened by its letter in the Indicators
# menu, the title it shows, and the number of lists the keyboard reaches in
# it; a case of its own each, so that each case is short.
LIST_DIALOGS = {
    "drop_down_lists_keltner": [("k", "Keltner  Average True Range Bands", 2)],
    "drop_down_lists_ma_bands": [("c", "Moving Average Bands", 6)],
    "drop_down_lists_ma_oscillator": [("o", "Moving Avg Oscillator", 2)],
}


def drop_down_lists(program, case):
    program.open_chart()
    failures = []
    for letter, title, count in LIST_DIALOGS[case]:
        program.alive()
        run("xdotool", "windowactivate", "--sync", program.main.id)
        key("alt+i")
        wait_for("the Indicators menu", popups)
        settle(0.2)
        key(letter)
        # A letter two items bear moves the highlight to the first: Return opens it.
        if not poll(lambda: titled(f"^{re.escape(title)}$"), 1.5):
            key("Return")
        lists = drop_down_lists_of(title, failures)
        if lists != count:
            failures.append(f'"{title}": the walk met {lists} drop-down lists, not {count}')
        key("Escape")
        wait_for(f'"{title}" to close', lambda: not titled(f"^{re.escape(title)}$"))
        settle(0.3)
    fail_with(failures)


def portfolio_data_type(program):
    """The portfolio manager's "New Portfolio": its list "1. Data Type",
    reached by its letter, takes Down and Return, then KP_Enter."""
    program.alive()
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+n")
    title = "New Portfolio"
    wait_for(f'"{title}"', lambda: titled(f"^{title}$"))
    settle(0.5)
    move(1, 1)
    key("alt+t")
    settle(0.2)
    dialog = titled(f"^{title}$")[0]
    failures = []
    key("F4")
    if not poll(popups, 2):
        raise Failure('F4 in "1. Data Type" opens no list')
    try_list(dialog, title, closed_list_shot(dialog), '"1. Data Type"', failures)
    fail_with(failures)


# ---- names typed into the open dialogs ----

def base_file(program, name):
    """The path of the file `name` anywhere in the program's base, or None."""
    for folder, _, files in os.walk(os.path.join(program.folder, "base")):
        if name in files:
            return os.path.join(folder, name)
    return None


def key_in_name(dialog_title, name):
    """The name keyed letter by letter into the file dialog `dialog_title`
    (its name field holds the keyboard when it opens), then Return. What went
    wrong, or None when the dialog took the name and closed. The toolkit's
    "File not found" box carries the dialog's title: a second window of it."""
    pattern = f"^{re.escape(dialog_title)}$"
    dialog = wait_for(f'"{dialog_title}"', lambda: titled(pattern))[0]
    settle(0.8)
    run("xdotool", "windowactivate", "--sync", dialog.id, check=False)
    settle(0.3)
    run("xdotool", "type", "--delay", "60", name)
    settle(0.5)
    # The name field's completer may show the files the name begins; its
    # list takes a first Return, as it takes the user's.
    if popups():
        note("the completer's list shows: Return closes it")
        key("Return")
        poll(lambda: not popups(), 2)
        # The list hands its Return on to the name field, which may take the
        # name with it: a second Return would reach the window below.
        if poll(lambda: not titled(pattern), 3):
            return None
    key("Return")
    if poll(lambda: not titled(pattern), 4):
        return None
    shown = titled(pattern)
    problem = f'"{name}" keyed into "{dialog_title}" left {len(shown)} window(s) of it: {shown}'
    for _ in range(3):
        key("Escape")
        if poll(lambda: not titled(pattern), 2):
            break
    return problem


def save_workspace_as(program, name, caption=True):
    """Workspaces > "Save Workspace As...", the name keyed in: the file's
    path once it is written (and, with `caption`, once the main window's
    caption shows the name)."""
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+k")
    wait_for("the Workspaces menu", popups)
    key("a")
    problem = key_in_name("Save Workspace", name)
    if problem:
        raise Failure(f"Save Workspace As: {problem}")
    path = wait_for("the workspace file", lambda: base_file(program, f"{name}.qvw"))
    if caption:
        wait_for("the caption with the name", lambda: titled(MAIN_TITLE + ".*" + name))
    settle(0.5)
    return path


def chart_item(program, letter):
    """The Chart menu's item of `letter`, by Alt+C and the letter."""
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+c")
    wait_for("the Chart menu", popups)
    settle(0.2)
    key(letter)


def price_pane_shot(program):
    """The pixels of the first chart window's price pane (where it opens,
    at the work area's top left), as one value."""
    program.refresh()
    return hashlib.sha1(run("import", "-window", program.main.id, "-crop", "440x120+75+130", "rgb:-", check=False,
                            text=False)).hexdigest()


def template_typed_without_extension(program, failures):
    """An indicator on the chart (a template holds indicators: without one
    there is nothing to save); "Save Template As" under "bands 2.5"; the bar
    type changed by J; "Load Template..." with "bands 2.5" keyed in: the
    price pane shows its bars as when the template was saved."""
    bare = program.chart_shot()
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+i")
    wait_for("the Indicators menu", popups)
    settle(0.2)
    key("r")
    wait_for('"Relative Strength Index"', lambda: titled("^Relative Strength Index$"))
    settle(0.5)
    key("Return")
    wait_for("the indicator dialog to close", lambda: not titled("^Relative Strength Index$"))
    wait_for("the indicator", lambda: program.chart_shot() != bare)
    settle(1.0)
    saved = price_pane_shot(program)
    chart_item(program, "a")
    problem = key_in_name("Save As", "bands 2.5")
    if problem or not poll(lambda: base_file(program, "bands 2.5.tpl"), 15):
        raise Failure(f'"Save Template As" did not write "bands 2.5.tpl": {problem}')
    note("template saved")
    settle(0.5)
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("j")
    wait_for("the candle sticks", lambda: price_pane_shot(program) != saved)
    chart_item(program, "t")
    problem = key_in_name("Open", "bands 2.5")
    if problem:
        failures.append(f"Load Template: {problem}")
        return
    note("template loaded")
    if not poll(lambda: price_pane_shot(program) == saved, 8):
        failures.append('Load Template of "bands 2.5": the chart does not show its bars as when the template was saved')


# The top bar's row of panels, from the main window's client area: its Fib
# Time panel ("Fib Time", "T2", "T3", "FT", "P-T") has "FT" about here at the
# program's first size.
FIB_TIME_ROW_Y = 33
FAST_FIB_X = 815


def fast_fib_button(program):
    """The place of the "FT" button of the top bar's Fib Time panel, found
    by its right button: "Fast FibT Projections" opens there (in a while,
    on a busy machine). Points nearest the usual place are tried first; any
    other window a point opens is closed."""
    program.refresh()
    y = program.main.y + FIB_TIME_ROW_Y
    for dx in sorted(range(FAST_FIB_X - 60, FAST_FIB_X + 60, 6), key=lambda d: abs(d - FAST_FIB_X)):
        x = program.main.x + dx
        before = {w.id for w in windows()}
        click(x, y, button=3)
        if poll(lambda: titled("^Fast FibT Projections$"), 6):
            note(f"Fast FibT at +{dx}")
            return x, y
        close_what_opened(before)
    raise Failure("no point of the Fib Time panel opens Fast FibT Projections")


def fast_fib_set_typed_without_extension(program, failures):
    """Fast FibT Projections: "Save Set" under "v1.5", closed; opened again,
    "Load Set" with "v1.5" keyed in: taken, the dialog shows the set."""
    x, y = fast_fib_button(program)
    title = "^Fast FibT Projections$"
    form = titled(title)[0]
    settle(0.5)
    # "&Save Set" and "&Load Set" by their letters.
    run("xdotool", "windowactivate", "--sync", form.id)
    key("alt+s")
    problem = key_in_name("Save As", "v1.5")
    if problem or not poll(lambda: base_file(program, "v1.5.fft"), 15):
        raise Failure(f'"Save Set" did not write "v1.5.fft": {problem}')
    note("set saved")
    run("xdotool", "windowactivate", "--sync", titled(title)[0].id)
    key("Escape")
    wait_for("Fast FibT Projections to close", lambda: not titled(title))
    settle(0.3)
    click(x, y, button=3)
    form = wait_for("Fast FibT Projections", lambda: titled(title))[0]
    settle(0.5)
    shown = window_shot(form)
    run("xdotool", "windowactivate", "--sync", form.id)
    key("alt+l")
    problem = key_in_name("Open", "v1.5")
    if problem:
        failures.append(f"Fast FibT Projections, Load Set: {problem}")
    else:
        note("set loaded")
        if window_shot(titled(title)[0]) == shown:
            failures.append('Fast FibT Projections, Load Set of "v1.5": the dialog shows no set name')
    for _ in range(3):
        if not titled(title):
            break
        run("xdotool", "windowactivate", titled(title)[0].id, check=False)
        settle(0.3)
        key("Escape")
        poll(lambda: not titled(title), 2)


def typed_names_open(program):
    """Names with a dot of their own ("bands 2.5", "v1.5") keyed without
    their extension into the real open dialogs of "Load Template..." and of
    a tool dialog's "Load Set": each dialog takes the name and the file loads."""
    program.open_chart()
    failures = []
    template_typed_without_extension(program, failures)
    program.close_everything()
    try:
        fast_fib_set_typed_without_extension(program, failures)
    except Failure as failure:
        failures.append(str(failure))
    fail_with(failures)


# ---- windows the program opens by itself, new chart windows, tool windows ----

def write_ini_keys(base, section, keys, file="QV.INI"):
    """Sets `keys` (name: value) in `section` of the base's QV.INI (or the
    ini file `file`) before the program starts."""
    path = next((os.path.join(base, f) for f in os.listdir(base) if f.lower() == file.lower()), os.path.join(base, file))
    lines = open(path).read().splitlines() if os.path.exists(path) else []
    out, inside, done = [], False, set()
    for line in lines:
        m = re.match(r"\s*\[(.*)\]", line)
        if m:
            if inside:
                out += [f"{k}={v}" for k, v in keys.items() if k not in done]
                done |= set(keys)
            inside = m.group(1).strip().lower() == section.lower()
        elif inside and "=" in line and line.split("=", 1)[0].strip() in keys:
            k = line.split("=", 1)[0].strip()
            out.append(f"{k}={keys[k]}")
            done.add(k)
            continue
        out.append(line)
    if inside:
        out += [f"{k}={v}" for k, v in keys.items() if k not in done]
        done |= set(keys)
    if set(keys) - done:
        out += [f"[{section}]"] + [f"{k}={v}" for k, v in keys.items() if k not in done]
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main_maximized(base):
    write_ini_keys(base, "Window", {"State": "2"})


# The symbol of the chart Ctrl+N and Return open first.
ALERT_SYMBOLS = ("ACME INDUSTRIES",)


def two_alerts_on_the_first_chart(base):
    """Two alerts on the chart Ctrl+N opens first, each true on any bar, and
    the alert windows popping up as alerts fire."""
    folder = os.path.join(base, "alerts")
    os.makedirs(folder, exist_ok=True)
    # Each with the clauses its window shows: close above 1.00 (else the
    # log comes up to say they cannot be shown).
    clauses = ("&#1;&#4;bar(&#8;&#2;&#1;&#5;close&#8;&#2;&#1;&#4;)&#8;&#2;&#1;&#7;&gt;&#8;&#2;"
               "&#1;&#6;1.00&#8;2&#2;")
    alerts = "".join(f'<barAlert symbol="{s}" syntaxFormula="{clauses}" formula="{f}" userFormula="{f}"/>'
                     for s in ALERT_SYMBOLS for f in ("CL &gt; 1", "CL &gt; 1.0"))
    with open(os.path.join(folder, "alerts.qv"), "w") as f:
        f.write('<?xml version="1.0"?><QV6 version="6.01"><properties emailEnabled="0"/><alerts>' + alerts +
                "</alerts></QV6>")
    write_ini_keys(base, "Alerts", {"popUp": "1"})
    # An alert window lists the sounds: a folder of one, so that no box about them comes first.
    sounds = os.path.join(base, "bin", "SOUNDS")
    os.makedirs(sounds, exist_ok=True)
    open(os.path.join(sounds, "Chime.wav"), "wb").close()


def alerts_fired_together(program):
    """Two alerts that fire together as the chart opens: their windows show
    wholly on the screen, clear of each other, each owned by the main
    window, not the second by the first."""
    program.open_chart()
    wait_for("two alert windows", lambda: len(titled("^Alert: ")) >= 2)
    settle(1.0)
    failures = []
    frames = []
    for w in titled("^Alert: "):
        w = Window(w.id)
        frame = frame_of(w)
        note(f"{w} frame {frame}")
        if not on_screen(frame):
            failures.append(f"{w.title} stands at {frame}, off the screen")
        if transient_for(w) != int(program.main.id):
            failures.append(f"{w.title} is not owned by the main window")
        for other, other_frame in frames:
            if overlap(frame, other_frame):
                failures.append(f"{w.title} at {frame} covers {other.title} at {other_frame}")
        frames.append((w, frame))
    if len(frames) != 2:
        failures.append(f"{len(frames)} alert windows showed, not 2")
    fail_with(failures)


def view_bars_title(program):
    """Chart > View Bars by its letters: the title of the window it opens,
    the name of the chart commands act on; the window is closed again."""
    before = {w.id for w in windows()}
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+c")
    wait_for("the Chart menu", popups)
    key("v")
    bars = wait_for('"View Bars"', lambda: [w for w in windows() if w.id not in before and not w.popup])[0]
    settle(0.5)
    title = Window(bars.id).title
    run("xdotool", "windowactivate", "--sync", bars.id, check=False)
    key("Escape")
    wait_for("the bars to close", lambda: all(w.id != bars.id for w in windows()))
    settle(0.3)
    return title


def tool_window_keeps_the_chosen_chart(program):
    """Matrix Cycles opened on one chart; another chart opened by Ctrl+N;
    Matrix Cycles closed: the chart opened last stays the active one, and
    the next command (View Bars) acts on it."""
    program.open_chart()
    first = view_bars_title(program)
    edges = program.menu_titles()
    program.open_menu_by_click(edges[MENUS.index("Matrix Cycles")])
    key("Down", "Return")
    tool = wait_for('"Matrix Cycles"', lambda: titled("^Matrix Cycles$"))[0]
    settle(0.8)
    # Another chart: the next one in the list of "Load a Data File".
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("ctrl+n")
    wait_for('"Load a Data File"', lambda: titled("^Load a Data File$"))
    settle()
    key("Down")
    settle(0.2)
    key("Return")
    wait_for("the dialog to close", lambda: not titled("^Load a Data File$"))
    settle(1.5)
    chosen = view_bars_title(program)
    note(f"first chart {first!r}, chosen {chosen!r}")
    if chosen == first:
        raise Failure(f"no other chart opened: {chosen!r}")
    # The user clicks back into the tool (its corner, clear of its controls)
    # and presses Escape once.
    click(tool.x + 4, tool.y + 4)
    settle(0.5)
    key("Escape")
    wait_for("Matrix Cycles to close", lambda: not titled("^Matrix Cycles$"))
    settle(1.0)
    now = view_bars_title(program)
    if now != chosen:
        raise Failure(f"after Matrix Cycles closed the commands act on {now!r}, not on {chosen!r}, "
                      "the chart opened last")


# ---- windows that hold the charts, the keyboard after a close, Return, alerts beside a tool ----

# The rhythm-zone windows by their place in the Reports menu (DTP, FTB, TRZ, CTP, CPP, PRZ).
RHYTHM_ZONE_WINDOWS = (("^Price Rhythm Zones$", 6), ("^Time Rhythm Zones$", 3))


def reports_item(program, edges, downs):
    """The Reports menu opened by a click on its title, then its item `downs` down."""
    run("xdotool", "windowactivate", "--sync", program.main.id)
    program.open_menu_by_click(edges[MENUS.index("Reports")])
    key(*(["Down"] * downs), "Return")


def answer_no_to_saving():
    """The question whether to save the workspace first, answered No when it
    comes (a workspace without changes closes without it)."""
    found = poll(lambda: titled("^Quovane$"), 3)
    if not found:
        return
    box = found[0]
    settle(0.3)
    run("xdotool", "windowactivate", "--sync", box.id, check=False)
    key("alt+n")
    wait_for("the question to close", lambda: not titled("^Quovane$"))


def chart_close_box(program):
    """Where the active chart window's close box ("X" at the right end of its
    title bar, drawn inside the main window) stands on the screen, found
    from the screen's pixels: the rows of the first run of the title bar's
    blue 150 pixels long or more, from the top; on the middle one the title
    bar's right end, and left of it the close box's white mark. None when no
    chart window shows."""
    program.refresh()
    pixel = screen_pixels()
    m = program.main
    blue = lambda p: p[2] > 150 and p[2] - p[0] > 100
    rows = []
    for y in range(m.y, min(m.y + m.height, SCREEN[3])):
        start, longest = None, None
        for x in range(m.x, min(m.x + m.width, SCREEN[2]) + 1):
            inside = x < min(m.x + m.width, SCREEN[2]) and blue(pixel(x, y))
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                if x - start >= 150 and (longest is None or x - start > longest[1] - longest[0]):
                    longest = (start, x)
                start = None
        if longest:
            rows.append((y, longest))
        elif rows:
            break
    if not rows:
        return None
    y = rows[len(rows) // 2][0]
    # Along the title bar to its right end: its blue, its text's and its
    # buttons' white and the buttons' dark squares.
    dark = lambda p: p[2] > p[0] + 40 and p[2] < 150
    white = lambda p: all(c > 235 for c in p)
    # (the title's letters between them, edged in other colours).
    x, end = rows[len(rows) // 2][1][1], rows[len(rows) // 2][1][1]
    while x < SCREEN[2] and x - end < 30:
        if any(f(pixel(x, y)) for f in (blue, dark, white)):
            end = x + 1
        x += 1
    # The close box is the last button: its white mark is the first white
    # to the left of the title bar's end.
    for x in range(end - 1, end - 40, -1):
        if white(pixel(x, y)):
            return x, y
    return None


def commands_work(program, what, failures):
    """The File menu opens and Ctrl+N opens a chart again: nothing holds the program."""
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+f")
    if not poll(popups, 3):
        failures.append(f"{what}: the File menu does not open")
    for _ in popups():
        key("Escape")
    settle(0.3)
    try:
        program.open_chart()
    except Failure as failure:
        failures.append(f"{what}: Ctrl+N opens no chart ({failure})")


# The Fib price panel's "R" buttons stand on the top bar's first row, left of
# the Fib Time panel, about here at the program's first size.
FIB_PRICE_X = 534
RET_RATIOS_TITLE = r"^Price Retracement Ratios - RET$"


def ret_button(program):
    """The place of an "R" (retracement) button of the top bar's Fib price
    panel, found by its right button: its ratios dialog opens there, and is
    cancelled. Points nearest the usual place are tried first; any other
    window a point opens is closed."""
    program.refresh()
    y = program.main.y + FIB_TIME_ROW_Y
    for dx in sorted(range(FIB_PRICE_X - 120, FIB_PRICE_X + 240, 6), key=lambda d: abs(d - FIB_PRICE_X)):
        x = program.main.x + dx
        before = {w.id for w in windows()}
        click(x, y, button=3)
        found = poll(lambda: titled(RET_RATIOS_TITLE), 3)
        if found:
            note(f"RET at +{dx}")
            run("xdotool", "windowactivate", "--sync", found[0].id, check=False)
            key("Escape")
            wait_for("the ratios dialog to close", lambda: not titled(RET_RATIOS_TITLE))
            settle(0.3)
            return x, y
        close_what_opened(before)
    raise Failure("no point of the Fib price panel opens the retracement ratios")


def retracement_clicks(program, x, y, activate=False):
    """The "R" button at (x, y) (the main window activated first when
    `activate`), then two clicks in the price pane, the mouse moved to each
    and between them as a hand does. The price pane's picture from before."""
    program.refresh()
    m = program.main
    shown = price_pane_shot(program)
    if activate:
        run("xdotool", "windowactivate", "--sync", m.id, check=False)
        settle(0.3)
    click(x, y)
    settle(0.5)
    for px, py in ((150, 160), (330, 250)):
        move(m.x + px - 20, m.y + py - 10)
        settle(0.2)
        move(m.x + px, m.y + py)
        settle(0.2)
        click(m.x + px, m.y + py)
        settle(0.3)
    return shown


def new_price_projection(program, edges):
    """Reports > "Custom Price Projection (CPP)", "Make a New Report": the Fib
    Price window. It opens over the chart's corner: moved aside, as the user
    drags it, so that the chart's clicks and close box are free."""
    reports_item(program, edges, 5)
    manager = wait_for('"Report  Manager"', lambda: titled("^Report  Manager$"))[0]
    settle(0.5)
    run("xdotool", "windowactivate", "--sync", manager.id, check=False)
    key("alt+n")
    fib = wait_for('"Fib Price"', lambda: titled("^Fib Price$"))[0]
    settle(0.5)
    run("xdotool", "windowmove", "--sync", fib.id, str(program.main.x + 600), str(program.main.y + 420),
        check=False)
    settle(0.5)
    return fib


def drawn_objects(path):
    """How many drawn objects the workspace file holds: the elements under
    its charts' "lineSet" elements."""
    import xml.etree.ElementTree as ET
    return sum(len(list(s.iter())) - 1 for s in ET.parse(path).getroot().iter("lineSet"))


def drawing_asked_for_on_close(program):
    """A workspace saved, then a Fibonacci retracement drawn with the "R"
    button and two clicks on the chart (its tool stays armed for the next
    one), then the chart's close box: the program asks whether to save the
    workspace first; Yes writes the retracement into the file, and the
    workspace opened again with Ctrl+O shows it."""
    program.open_chart()
    path = save_workspace_as(program, "marks")
    saved = drawn_objects(path)
    bare = price_pane_shot(program)
    x, y = ret_button(program)
    click(x, y)
    settle(0.5)
    program.refresh()
    m = program.main
    # Two clicks in the price pane, the mouse moved between them as a hand does.
    click(m.x + 150, m.y + 160)
    move(m.x + 300, m.y + 200)
    settle(0.2)
    click(m.x + 400, m.y + 230)
    wait_for("the retracement on the chart", lambda: price_pane_shot(program) != bare)
    settle(0.5)
    box = chart_close_box(program)
    if not box:
        raise Failure("the chart window's close box was not found")
    click(*box)
    found = poll(lambda: titled("^Quovane$"), 8)
    if not found:
        raise Failure("the chart closed without asking whether to save the workspace first")
    question = found[0]
    settle(0.3)
    run("xdotool", "windowactivate", "--sync", question.id, check=False)
    key("alt+y")
    wait_for("the question to close", lambda: not titled("^Quovane$"))
    wait_for("the retracement written into the workspace", lambda: drawn_objects(path) > saved)
    wait_for("the chart window to close", lambda: chart_close_box(program) is None)
    settle(0.5)
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("ctrl+o")
    wait_for('"Open Workspace"', lambda: titled("^Open Workspace$"))
    settle(0.5)
    key("Return")
    wait_for("the dialog to close", lambda: not titled("^Open Workspace$"))
    wait_for("the chart again", lambda: chart_close_box(program))
    settle(1.0)
    # The bare chart opened as before, with the retracement over it.
    if not poll(lambda: price_pane_shot(program) != bare, 5):
        raise Failure("the workspace opened again shows the chart without the retracement")


def rhythm_zone_windows_end(program):
    """Reports > PRZ (and TRZ), then the chart window closed by Ctrl+F4 (No
    to the save question), or the workspace closed from its menu: the
    window goes with its chart, and the program is not left locked: the File
    menu opens and Ctrl+N opens a chart. Last, the program closed while the
    PRZ window is up ends cleanly."""
    program.open_chart()
    edges = program.menu_titles()
    failures = []
    for title, downs in RHYTHM_ZONE_WINDOWS:
        for how in ("its chart window closed", "the workspace closed"):
            what = f"{title.strip('^$')}, {how}"
            program.alive()
            reports_item(program, edges, downs)
            wait_for(title, lambda: titled(title))
            settle(0.5)
            run("xdotool", "windowactivate", "--sync", program.main.id)
            settle(0.3)
            if how == "its chart window closed":
                box = chart_close_box(program)
                if not box:
                    raise Failure(f"{what}: the chart window's close box was not found")
                click(*box)
            else:
                key("alt+k")
                wait_for("the Workspaces menu", popups)
                key("c")
            answer_no_to_saving()
            if poll(lambda: not titled(title), 5) is None:
                failures.append(f"{what}: the window stays")
            settle(0.5)
            commands_work(program, what, failures)
            note(f"{what} done")
    # The program's end with the window up.
    reports_item(program, edges, RHYTHM_ZONE_WINDOWS[0][1])
    wait_for("the PRZ window", lambda: titled(RHYTHM_ZONE_WINDOWS[0][0]))
    settle(0.5)
    run("xdotool", "windowactivate", "--sync", program.main.id)
    key("alt+F4")
    answer_no_to_saving()
    status = poll(lambda: program.process.poll() is not None, WAIT)
    if status is None:
        failures.append("the program did not end when its window closed with the PRZ window up")
    elif program.process.returncode != 0:
        failures.append(f"the program ended with status {program.process.returncode}")
    else:
        program.process = None   # ended: nothing to stop
    fail_with(failures)


# The swings panel of the top bar: the row its buttons stand on, the usual
# place of its "M" (manual swings) button, and the step from one button to
# the next (each 20 pixels wide, one apart).
SWINGS_ROW_Y = 35
MANUAL_SWINGS_X = 287
SWINGS_BUTTON_STEP = 22


def button_enabled(x, y):
    """Whether the tool button at (x, y) shows an enabled caption: its
    darkest pixel is dark (a disabled caption is light grey)."""
    pixel = screen_pixels()
    return min(sum(pixel(x + dx, y + dy)) for dx in range(-6, 7) for dy in range(-5, 6)) < 300


def manual_swings_button(program):
    """The place of the swings panel's "M" button, found by its click: the
    swings popup opens (closed again at once). Points nearest the usual place
    are tried first; a point that opens anything else is not taken."""
    program.refresh()
    y = program.main.y + SWINGS_ROW_Y
    for dx in sorted(range(MANUAL_SWINGS_X - 9, MANUAL_SWINGS_X + 10, 3), key=lambda d: abs(d - MANUAL_SWINGS_X)):
        x = program.main.x + dx
        before = {w.id for w in windows()}
        click(x, y)
        opened = poll(popups, 2)
        for _ in popups():
            key("Escape")
        wait_for("the popup to close", lambda: not popups())
        if opened:
            note(f"manual swings button at +{dx}")
            return x, y
        for w in windows():
            if w.id not in before:
                raise Failure(f"a click at +{dx} on the swings panel opened {w.title!r}")
    raise Failure("no point of the swings panel opens the swings popup")


def swings_held_under_rhythm_zones(program):
    """Reports > PRZ (and TRZ) up: F5, F4, Ctrl+F4, Ctrl+2 and a click on the
    swings panel's "LT" degree button open nothing and leave the chart (its
    swings, the window's zones) as it was. Once the window is closed, F5, F4
    and Ctrl+F4 open their swing file dialogs again, and the click and Ctrl+2
    change the swings."""
    program.open_chart()
    edges = program.menu_titles()
    manual = manual_swings_button(program)
    # "LT" of the primary degrees: two buttons right of "ST", five left of "M"
    # (the reference degrees' three between; the manual two hidden).
    degree = (manual[0] - 5 * SWINGS_BUTTON_STEP, manual[1])
    # The swings shown ("Au", right of "M"), so that the degree buttons take clicks.
    if not button_enabled(*degree):
        click(manual[0] + SWINGS_BUTTON_STEP, manual[1])
        wait_for('the degree buttons enabled by "Au"', lambda: button_enabled(*degree))
    # Where the mouse rests between the steps: the empty work area under the
    # chart window, off the chart (no hot bar) and off the buttons (no hint).
    program.refresh()
    rest = (program.main.x + 400, program.main.y + program.main.height - 110)
    failures = []
    keys = (("F5", "^Load Primary Swing File$"), ("F4", "^Load Reference Swing File$"),
            ("ctrl+F4", "^Load Reference Swing File$"))
    # The time window first: the degree changes that end the case would
    # leave the chart no zone to project.
    for title, downs in reversed(RHYTHM_ZONE_WINDOWS):
        name = title.strip("^$")
        program.alive()
        reports_item(program, edges, downs)
        window = wait_for(title, lambda: titled(title))[0]
        settle(0.8)
        run("xdotool", "windowactivate", "--sync", program.main.id)
        move(*rest)
        settle(0.5)
        if button_enabled(*degree):
            failures.append(f"{name}: the degree button stays enabled under the window")
        shown = program.chart_shot()
        for road in [k for k, _ in keys] + ["ctrl+2", "click"]:
            before = {w.id for w in windows()}
            run("xdotool", "windowactivate", "--sync", program.main.id)
            if road == "click":
                click(*degree)
            else:
                key(road)
            if poll(lambda: new_windows(before), 1.5):
                failures.append(f"{name}: {road} opened {[w.title for w in new_windows(before)]}")
                for w in new_windows(before):
                    run("xdotool", "windowactivate", "--sync", w.id, check=False)
                    key("Escape")
                    poll(lambda: w.id not in {v.id for v in windows()}, 3)
            move(*rest)
            settle(0.8)
            if program.chart_shot() != shown:
                failures.append(f"{name}: {road} changed the chart under the window")
                shown = program.chart_shot()
            if not titled(title):
                failures.append(f"{name}: the window went after {road}")
                break
            note(f"{name}: {road} done")
        # The window closed by Escape: the keys and the button are the user's again.
        if titled(title):
            run("xdotool", "windowactivate", "--sync", window.id, check=False)
            key("Escape")
            wait_for(f"{name} to close", lambda: not titled(title))
        settle(0.5)
        if not poll(lambda: button_enabled(*degree), 5):
            failures.append(f"after {name}: the degree button stays disabled")
        for road, dialog in keys:
            run("xdotool", "windowactivate", "--sync", program.main.id)
            key(road)
            if not poll(lambda: titled(dialog), WAIT):
                failures.append(f"after {name}: {road} opens no {dialog.strip('^$')!r}")
                continue
            settle(0.5)
            key("Escape")
            wait_for("the dialog to close", lambda: not titled(dialog))
            settle(0.3)
        note(f"after {name}: the swing file keys open their dialogs")
    for road in ("click", "ctrl+2"):
        run("xdotool", "windowactivate", "--sync", program.main.id)
        move(*rest)
        settle(0.8)
        before = program.chart_shot()
        if road == "click":
            click(*degree)
        else:
            key(road)
        move(*rest)
        if not poll(lambda: program.chart_shot() != before, 5):
            failures.append(f"after the windows: {road} changes no swings")
        note(f"after the windows: {road} done")
    fail_with(failures)


def keyboard_stays_with_a_window_clicked_after_a_close(program):
    """Tools > Calendar, Help > About, Escape, and a click on the calendar
    0.2 s later: the calendar keeps the keyboard (the click made its
    activation, no answer of the window manager's to the close). Asked
    several times: the window manager's answers come in varying order."""
    program.open_chart()
    calendar = open_calendar(program)
    settle(0.5)
    calendar = Window(calendar.id)
    failures = []
    for attempt in range(4):
        program.alive()
        run("xdotool", "windowactivate", "--sync", program.main.id)
        key("alt+h")
        wait_for("the Help menu", popups)
        key("a")
        wait_for('"About"', lambda: titled("^About "))
        settle(0.5)
        key("Escape")
        wait_for("the About box to close", lambda: not titled("^About "))
        time.sleep(0.2)
        # A day of the next month, greyed at the calendar's bottom left: nothing changes.
        click(calendar.x + 30, calendar.y + calendar.height - 8)
        settle(1.5)
        active = run("xdotool", "getactivewindow", check=False).strip()
        if active != calendar.id:
            failures.append(f"attempt {attempt + 1}: the keyboard is in "
                            f'"{Window(active).title if active else "none"}", not in the calendar clicked')
        note(f"attempt {attempt + 1} done")
    fail_with(failures)


def return_presses_ok(program):
    """Tools > Colors ("Chart Colors"): Return presses its OK, whichever of
    its controls has the keyboard; the dialog closes."""
    program.open_chart()
    failures = []
    for tabs in (0, 2):
        before = {w.id for w in windows()}
        # "Colors" has no letter: found from the end of the menu upwards.
        dialog = None
        for ups in range(1, 16):
            tools_item(program, *(["Up"] * ups), "Return")
            settle(0.8)
            new = [w for w in windows() if w.id not in before and not w.popup]
            dialog = next((w for w in new if w.title == "Chart Colors"), None)
            if dialog:
                break
            for w in new:
                run("xdotool", "windowactivate", "--sync", w.id, check=False)
                key("Escape")
            for _ in popups():
                key("Escape")
            settle(0.3)
        if not dialog:
            raise Failure("Tools > Colors was not reached")
        run("xdotool", "windowactivate", "--sync", dialog.id, check=False)
        settle(0.3)
        if tabs:
            key(*(["Tab"] * tabs))
            settle(0.2)
        key("Return")
        if poll(lambda: not titled("^Chart Colors$"), 3) is None:
            failures.append(f"Return after {tabs} Tab(s) leaves Chart Colors open")
            program.close_everything()
        settle(0.3)
    fail_with(failures)


def alerts_fired_beside_a_tool_window(program):
    """On a screen of 1024x768: the Calendar up, then two alerts that fire
    together as a chart opens: their windows show wholly on the screen,
    clear of each other and of the Calendar."""
    calendar = Window(open_calendar(program).id)
    settle(0.5)
    calendar_frame = frame_of(calendar)
    note(f"Calendar at {calendar_frame}")
    program.open_chart()
    wait_for("two alert windows", lambda: len(titled("^Alert: ")) >= 2)
    settle(1.5)
    failures = []
    frames = [("Calendar", calendar_frame)]
    for w in titled("^Alert: "):
        w = Window(w.id)
        frame = frame_of(w)
        note(f"{w} frame {frame}")
        if not on_screen(frame):
            failures.append(f"{w.title} stands at {frame}, off the screen")
        for other, other_frame in frames:
            if overlap(frame, other_frame):
                failures.append(f"{w.title} at {frame} covers {other} at {other_frame}")
        frames.append((w.title, frame))
    if len(frames) != 3:
        failures.append(f"{len(frames) - 1} alert windows showed, not 2")
    fail_with(failures)


# The "Au" button (automatic swings) of the top bar's basic panel, from the
# main window's top left.
AUTO_SWINGS_X, AUTO_SWINGS_Y = 310, 35


def chart_with_swings(program):
    """Ctrl+N's chart with its automatic swings ("Au") drawn; the menu bar's
    title edges."""
    program.open_chart()
    edges = program.menu_titles()
    program.refresh()
    before = program.chart_shot()
    click(program.main.x + AUTO_SWINGS_X, program.main.y + AUTO_SWINGS_Y)
    wait_for("the automatic swings", lambda: program.chart_shot() != before)
    return edges


def next_question(keys, what, title="^Quovane$"):
    """The next question box ("Quovane"; a message box: "Ostrand") answered
    with `keys`; its id, or None when none came."""
    found = poll(lambda: titled(title), 5)
    if not found:
        return None
    box = found[0]
    settle(0.3)
    run("xdotool", "windowactivate", "--sync", box.id, check=False)
    key(keys)
    wait_for(f"{what} to close", lambda: not any(w.id == box.id for w in windows()))
    settle(0.3)
    return box.id


def report_asks_as_its_chart_closes(program):
    """A chart with its automatic swings ("Au"), Reports > DTP > "Make a New
    Report", its "Table and Histogram" page: a histogram not saved. The
    chart window's close box: the report asks whether to save its histogram
    first; Cancel keeps the report and the chart and asks nothing more. The
    close box clicked again without moving the pointer asks the same.
    Workspaces > Close Workspace, No to the histogram and No to saving the
    workspace: both go, and the program is not left locked."""
    edges = chart_with_swings(program)
    reports_item(program, edges, 1)
    manager = wait_for('"Report  Manager"', lambda: titled("^Report  Manager$"))[0]
    settle(0.5)
    run("xdotool", "windowactivate", "--sync", manager.id, check=False)
    key("alt+n")
    # A daily chart counts calendar days for the report: told once.
    next_question("Return", "the calendar day notice", "^Ostrand$")
    report = wait_for('"Dynamic time projection"', lambda: titled("^Dynamic time projection$"))[0]
    settle(0.5)
    run("xdotool", "windowactivate", "--sync", report.id, check=False)
    key("alt+t")
    settle(1.0)
    if titled("^Ostrand$"):
        raise Failure("the report built no histogram")
    # The report stands over the chart window's title bar: moved aside, as
    # the user drags it, so that the close box shows.
    run("xdotool", "windowmove", "--sync", report.id, str(program.main.x + 300), str(program.main.y + 420),
        check=False)
    settle(0.5)
    failures = []
    # After a Cancel answered by key, the close box clicked again where the
    # pointer still stands asks again.
    for answer, stays, what, road in (("alt+c", True, "Cancel", "box"), ("alt+c", True, "Cancel again", "box"),
                                      ("alt+n", False, "No", "workspace")):
        run("xdotool", "windowactivate", "--sync", program.main.id)
        settle(0.3)
        box = chart_close_box(program)
        if not box:
            failures.append(f"{what}: the chart window's close box was not found")
            break
        if road == "box":
            click(*box)
        else:
            # Closed again with its workspace: Workspaces > Close Workspace.
            key("alt+k")
            wait_for("the Workspaces menu", popups)
            key("c")
        # The report's question first: every question before anything goes.
        if next_question(answer, "the question to save the histogram") is None:
            failures.append(f"{what}: the report did not ask to save its histogram")
        if stays:
            if poll(lambda: titled("^Quovane$"), 2):
                failures.append(f"{what}: a question came after Cancel")
                next_question("alt+c", "the question after Cancel")
        elif next_question("alt+n", "the question to save the workspace") is None:
            failures.append(f"{what}: the workspace was not asked for")
        settle(0.5)
        if bool(titled("^Dynamic time projection$")) != stays:
            failures.append(f"{what}: the report " + ("closed" if stays else "stays"))
        if bool(chart_close_box(program)) != stays:
            failures.append(f"{what}: the chart window " + ("closed" if stays else "stays"))
        note(f"{what} done")
    commands_work(program, "the chart and its report closed", failures)
    fail_with(failures)


def main_maximized_with_big_prices(base):
    """The main window maximized, and "Eagle Air" (a text price file) with
    prices of six figures as the chart Ctrl+N and Return open: its last bar
    needs more room than a new chart window has."""
    main_maximized(base)
    import sqlite3
    charts = next(os.path.join(base, "db", f) for f in os.listdir(os.path.join(base, "db")) if f.lower() == "charts.cds")
    with sqlite3.connect(charts) as db:
        number, folder, name = db.execute("select ChartNo, Dir, File from Charts where Vendor = 'TXT'").fetchone()
        big = os.path.join(base, "demo", "big")
        os.makedirs(big, exist_ok=True)
        shutil.copy(os.path.join(folder, "txtinfo.inf"), big)
        with open(os.path.join(folder, name + ".txt")) as src, open(os.path.join(big, name + ".txt"), "w") as out:
            out.write(src.readline())
            for line in src:
                f = line.strip().split(",")
                out.write(",".join([f[0]] + [f"{float(v) * 2000:.2f}" for v in f[1:5]] + f[5:]) + "\n")
        db.execute("update Charts set Dir = ? where ChartNo = ?", (big, number))
    write_ini_keys(base, "Open", {"DefaultChartNumber": str(number)})


PANEL = (255, 255, 232)   # the last-bar panel's background


def screen_pixels():
    raw = run("import", "-window", "root", "-depth", "8", "rgb:-", text=False)
    return lambda x, y: tuple(raw[(y * SCREEN[2] + x) * 3:(y * SCREEN[2] + x) * 3 + 3])


def panel_runs(pixel, top=40, bottom=SCREEN[3] - 40):
    """The runs of the panel's background 300 pixels long or more, row by
    row from the top: (y, left, right)."""
    found = []
    for y in range(top, bottom):
        start = None
        for x in range(SCREEN[2] + 1):
            inside = x < SCREEN[2] and pixel(x, y) == PANEL
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                if x - start >= 300:
                    found.append((y, start, x))
                start = None
    return found


def second_new_chart_window(program):
    """Ctrl+N twice in the maximized main window, on a chart whose last bar
    needs a wider window: the second window shows its last-bar panel as the
    first shows it, as wide and with the same texts (date, open, high, low,
    close, change), wholly inside the chart area."""
    program.open_chart()
    first = screen_pixels()
    runs = panel_runs(first)
    if not runs:
        raise Failure("no last-bar panel found")
    # The panel's top row holds no text: its run is the panel's whole width.
    y1, left1, right1 = runs[0]
    note(f"first window's panel {left1}..{right1} at {y1}")
    program.open_chart()
    second = screen_pixels()
    # The first window keeps its place; the other panel is the second window's.
    others = [r for r in panel_runs(second) if r[1] != left1 and r[2] != right1]
    if not others:
        raise Failure("no second last-bar panel found")
    y2, left2, right2 = others[0]
    note(f"second window's panel {left2}..{right2} at {y2}")
    failures = []
    if right2 - left2 != right1 - left1:
        failures.append(f"the second panel is {right2 - left2} px wide, the first {right1 - left1}")
    width = min(right1 - left1, right2 - left2)
    for dy in range(0, 18):
        a = [first(left1 + dx, y1 + dy) for dx in range(width)]
        b = [second(left2 + dx, y2 + dy) for dx in range(width)]
        if a != b:
            failures.append(f"the second panel shows other texts than the first (row {dy})")
            break
    program.refresh()
    if right2 > program.main.x + program.main.width:
        failures.append(f"the second panel ends at {right2}, past the main window")
    fail_with(failures)


CASES = {
    "menu_letters_one_chart": lambda p: menu_letters(p, 1),
    "menu_letters_two_charts": lambda p: menu_letters(p, 2),
    "keys_behind_menus": keys_behind_menus,
    "long_workspace_name": long_workspace_name,
    "rhythm_zone_detail": rhythm_zone_detail,
    "swing_file_dialogs": swing_file_dialogs,
    "date_tools_together": date_tools_together,
    **{case: (lambda p, case=case: drop_down_lists(p, case)) for case in LIST_DIALOGS},
    "portfolio_data_type": portfolio_data_type,
    "typed_names_open": typed_names_open,
    "alerts_fired_together": alerts_fired_together,
    "tool_window_keeps_the_chosen_chart": tool_window_keeps_the_chosen_chart,
    "rhythm_zone_windows_end": rhythm_zone_windows_end,
    "swings_held_under_rhythm_zones": swings_held_under_rhythm_zones,
    "keyboard_stays_with_a_window_clicked_after_a_close": keyboard_stays_with_a_window_clicked_after_a_close,
    "return_presses_ok": return_presses_ok,
    "alerts_fired_beside_a_tool_window": alerts_fired_beside_a_tool_window,
    "second_new_chart_window": second_new_chart_window,
    "drawing_asked_for_on_close": drawing_asked_for_on_close,
    "report_asks_as_its_chart_closes": report_asks_as_its_chart_closes,
    "ways_out_of_refused_fields": lambda p: qv_desktop_ways_out.ways_out_of_refused_fields(p, sys.modules[__name__]),
    "keyboard_back_in_refused_fields":
        lambda p: qv_desktop_ways_out.keyboard_back_in_refused_fields(p, sys.modules[__name__]),
    "tool_windows_where_placed": lambda p: qv_desktop_tool_places.tool_windows_where_placed(p, sys.modules[__name__]),
    "reopened_chart_keeps_its_bars":
        lambda p: qv_desktop_view_range.reopened_chart_keeps_its_bars(p, sys.modules[__name__]),
    **{f"maximized_chart{among}_bars_at_every_{when}":
       (lambda p, when=when, far=bool(among):
        getattr(qv_desktop_view_range, f"maximized_chart_keeps_its_bars_at_every_{when}")(p, sys.modules[__name__], far))
       for among in ("", "_among_far_windows") for when in ("start", "opening")},
    "maximized_chart_captured_at_another_size":
        lambda p: qv_desktop_view_range.maximized_chart_captured_at_another_size(p, sys.modules[__name__]),
    "price_projection_asks_as_its_chart_closes":
        lambda p: qv_desktop_price_projection.price_projection_asks_as_its_chart_closes(p, sys.modules[__name__]),
    "report_panes_asked_for": lambda p: qv_desktop_report_panes.report_panes_asked_for(p, sys.modules[__name__]),
    "time_bands_asked_on_exit": lambda p: qv_desktop_own_files.time_bands_asked_on_exit(p, sys.modules[__name__]),
    "tool_question_answered_after_another_program_took_the_focus":
        lambda p: qv_desktop_question_focus.tool_question_answered_after_another_program_took_the_focus(
            p, sys.modules[__name__]),
    "forced_main_window_place": lambda p: qv_desktop_main_place.forced_main_window_place(p, sys.modules[__name__]),
    "off_screen_main_window_place": lambda p: qv_desktop_main_place.off_screen_main_window_place(p, sys.modules[__name__]),
    "late_framed_main_window_place":
        lambda p: qv_desktop_main_place.late_framed_main_window_place(p, sys.modules[__name__]),
    "line_tools_and_other_panels_offer_no_minimizing":
        lambda p: qv_desktop_floating_panels.line_tools_and_other_panels_offer_no_minimizing(p, sys.modules[__name__]),
    "chart_that_cannot_open_leaves_nothing":
        lambda p: qv_desktop_failed_opens.chart_that_cannot_open_leaves_nothing(p, sys.modules[__name__]),
    "lines_drawn_right_to_left":
        lambda p: qv_desktop_right_to_left.lines_drawn_right_to_left(p, sys.modules[__name__]),
    "flip_refused_under_rhythm_zones":
        lambda p: qv_desktop_flip_lock.flip_refused_under_rhythm_zones(p, sys.modules[__name__]),
    "indicator_cancel_keeps_the_pane":
        lambda p: qv_desktop_indicator_print.indicator_cancel_keeps_the_pane(p, sys.modules[__name__]),
    "printed_chart_at_the_pages_scale":
        lambda p: qv_desktop_indicator_print.printed_chart_at_the_pages_scale(p, sys.modules[__name__]),
}
# The cases of the portfolio manager: its program, its windows' class, its window.
# A case's screen, where it is not SCREEN's.
SCREEN_SIZES = {"alerts_fired_beside_a_tool_window": (1024, 768)}
OTHER_PROGRAMS = {"portfolio_data_type": ("Folimar5", "Folimar5", r"^Portfolio Manager$")}
# What a case lays into the base before the program starts.
PREPARE = {"alerts_fired_together": two_alerts_on_the_first_chart,
           "alerts_fired_beside_a_tool_window": two_alerts_on_the_first_chart,
           "second_new_chart_window": main_maximized_with_big_prices,
           "report_panes_asked_for": qv_desktop_report_panes.stored_histogram,
           **{f"maximized_chart{among}_bars_at_every_{when}":
              (lambda base: qv_desktop_view_range.normal_main_opening_last(sys.modules[__name__])(base))
              for among in ("", "_among_far_windows") for when in ("start", "opening")},
           "maximized_chart_captured_at_another_size":
               lambda base: write_ini_keys(base, "Window", qv_desktop_view_range.SMALL_MAIN),
           "forced_main_window_place": lambda base: qv_desktop_main_place.forced_place(sys.modules[__name__])(base),
           "off_screen_main_window_place": lambda base: qv_desktop_main_place.off_screen_place(sys.modules[__name__])(base),
           "late_framed_main_window_place": lambda base: qv_desktop_main_place.middle_place(sys.modules[__name__])(base),
           "chart_that_cannot_open_leaves_nothing": qv_desktop_failed_opens.missing_price_file_and_folder,
           "printed_chart_at_the_pages_scale":
               lambda base: qv_desktop_indicator_print.blue_retracement(sys.modules[__name__])(base),
           "lines_drawn_right_to_left": qv_desktop_right_to_left.trend_extension_right(sys.modules[__name__])}


def remove_folders_of_killed_cases(folder):
    """The folders of cases whose driver was killed (a driver that ends
    otherwise removes its own)."""
    for name in os.listdir(folder):
        m = re.fullmatch(re.escape(CASE_FOLDER) + r"(\d+)_\w+", name)
        if m and not os.path.exists(f"/proc/{m.group(1)}"):
            shutil.rmtree(os.path.join(folder, name), ignore_errors=True)


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--lay-out":
        # The base the cases copy: laid out once, before them.
        shutil.rmtree(args[2], ignore_errors=True)
        remove_folders_of_killed_cases(os.path.dirname(os.path.abspath(args[1])))
        lay_out(os.path.abspath(args[1]), args[2], dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        return
    if len(args) not in (2, 3) or args[0] not in CASES:
        sys.exit(f"usage: {sys.argv[0]} {{{'|'.join(CASES)}}} BUILD_BIN_FOLDER [LAID_OUT_BASE]\n"
                 f"       {sys.argv[0]} --lay-out BUILD_BIN_FOLDER LAID_OUT_BASE")
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed (scripts/install-deps.sh installs it)")
    # Asked to end, the case ends as on a failure: what it started is ended.
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, ended_by)
    try:
        other = OTHER_PROGRAMS.get(args[0], ())
        with Desktop(SCREEN_SIZES.get(args[0])), Program(os.path.abspath(args[1]), args[2] if len(args) == 3 else None, *other,
                                prepare=PREPARE.get(args[0])) as program:
            CASES[args[0]](program)
    except Failure as failure:
        print(f"FAILED {args[0]}: {failure}")
        sys.exit(1)
    finally:
        stop_all()
    print(f"passed {args[0]} in {time.monotonic() - STARTED:.0f} s")


if __name__ == "__main__":
    main()
