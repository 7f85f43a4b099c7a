# outils.py: what the tools of this folder share, imported by each of them
# (import outils; their folder is the first on sys.path): finding programs,
# the processes a tool starts and their clean end, an X display of its own
# (Xvfb) with its windows, input and screenshots, a GUI confined to a
# throw-away home, the engine's log, and Stockfish kept open as the oracle
# of the rules. Only processes a tool started are ever signalled, by PID
# checked against their start time. Standard library only; the X helpers
# need xdotool, ImageMagick's import and xclip.

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import threading
import time

SKIP_STATUS = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
DEFAULT_ENGINE = os.path.join(SOURCE, "build", "release", "orvanelle")
ENGINE_LOG = "orvanelle32.log"
STOP_NOTE = "Arrêt d'Orvanelle"
UNKNOWN = "** Commande inconnue: "
# The move of a UCI "bestmove" that says there is none: "(none)", or the null move of older engines.
NO_MOVE = ("(none)", "0000")
# Folders searched for programs besides PATH (Debian puts games there).
EXTRA_DIRS = ["/usr/games", "/usr/local/games"]
# The library that makes xboard take $HOME as the user's home (maison.cpp).
HOME_LIBRARY = "orvanelle-maison.so"
# Words the GUIs send in their scenarios that the engine must act on (the
# piece words of edit mode aside).
GUI_WORDS = {"edit", "#", "c", ".", "undo", "remove", "?", "analyze", "exit", "bk"}


# Returns a function that prints notes on standard error under a tool's name.
def notes(tool):
    def note(text):
        print("%s: %s" % (tool, text), file=sys.stderr, flush=True)
    return note


# Returns the absolute path of a program given by path or by name, or None.
def find_program(name):
    if not name:
        return None
    if os.sep in name:
        path = os.path.abspath(name)
        return path if os.path.isfile(path) and os.access(path, os.X_OK) else None
    found = shutil.which(name)
    if found:
        return os.path.abspath(found)
    for folder in EXTRA_DIRS:
        path = os.path.join(folder, name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


# Leaves through the clean-up of the tool's main, once: a second SIGTERM is
# ignored.
def on_sigterm(*_):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    sys.exit(3)


# ---------------------------------------------------------------- processes

# Returns the fields of /proc/PID/stat after the command name, or None.
def _stat(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rfind(")") + 2:].split()


# Returns the start time of a process (clock ticks since boot), or None when
# it is gone: a PID together with its start time names one process for sure.
def start_time(pid):
    fields = _stat(pid)
    return int(fields[19]) if fields else None


# Returns the state letter of a process ("R", "S", "T" when stopped...), or None.
def process_state(pid):
    fields = _stat(pid)
    return fields[0] if fields else None


# Returns the parent PID of every running process.
def parent_map():
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat(int(entry))
            if fields:
                parents[int(entry)] = int(fields[1])
    return parents


# Returns the PIDs of all descendants of pid, deepest first.
def descendants(pid):
    children = {}
    for child, parent in parent_map().items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found[::-1]


# Adds the descendants of pid that run now to seen (pid -> start time).
def record_descendants(pid, seen):
    for child in descendants(pid):
        t = start_time(child)
        if t is not None:
            seen.setdefault(child, t)


# Sends a signal to a process if it is still the one recorded (same start).
def signal_if_same(pid, started, sig):
    if start_time(pid) != started:
        return False
    try:
        os.kill(pid, sig)
        return True
    except ProcessLookupError:
        return False


# Waits until none of the recorded processes runs any more, or the delay ends.
def wait_gone(recorded, delay):
    return wait_until(lambda: all(start_time(pid) != started for pid, started in recorded.items()), delay)


# Waits until done() holds, looking every step seconds; returns done().
def wait_until(done, delay, step=0.1):
    limit = time.monotonic() + delay
    while not done():
        if time.monotonic() > limit:
            return done()
        time.sleep(step)
    return True


# Ends a child process started with Popen: SIGTERM, then SIGKILL.
def end_child(proc, delay=3.0):
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=delay)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=delay)


class Registry:
    """Processes with pipes that a tool runs at once (engines, oracles), so
    that an interrupted run can end them all."""

    def __init__(self):
        self.live = set()
        self.lock = threading.Lock()

    # Starts a program with pipes on its standard input and output.
    def start(self, cmd, cwd=None, stderr=subprocess.DEVNULL):
        proc = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr)
        with self.lock:
            self.live.add(proc)
        return proc

    # Ends a process if it runs still after delay seconds (SIGTERM, then
    # SIGKILL) and closes its pipes; returns whether it had to be signalled.
    def end(self, proc, delay):
        signalled = False
        try:
            proc.wait(timeout=delay)
        except subprocess.TimeoutExpired:
            signalled = True
            end_child(proc)
        for pipe in (proc.stdin, proc.stdout):
            try:
                pipe.close()
            except OSError:
                pass
        with self.lock:
            self.live.discard(proc)
        return signalled

    # Kills every process still running (on an interrupted run).
    def end_all(self):
        with self.lock:
            procs = list(self.live)
        for proc in procs:
            if proc.poll() is None:
                proc.kill()


# ---------------------------------------------------------------- the oracle

class Oracle:
    """Stockfish kept open: the legal moves, the FEN and the checkers of a
    UCI position line. Nothing of the engines under test is asked."""

    def __init__(self, path, registry=None):
        self.registry = registry or Registry()
        self.proc = self.registry.start([path])
        self.buffer = b""
        self.send("uci")
        self.read_until("uciok")

    # Sends one line.
    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    # Returns the lines read up to the one that starts with prefix (kept).
    def read_until(self, prefix, delay=30.0):
        lines = []
        limit = time.monotonic() + delay
        fd = self.proc.stdout.fileno()
        while True:
            while b"\n" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\n", 1)
                line = raw.decode(errors="replace").rstrip("\r")
                lines.append(line)
                if line.startswith(prefix):
                    return lines
            ready, _, _ = select.select([fd], [], [], max(0.0, limit - time.monotonic()))
            chunk = os.read(fd, 65536) if ready else b""
            if not chunk:
                raise RuntimeError("stockfish (the rules) gave no '%s'" % prefix)
            self.buffer += chunk

    # Returns the legal moves after a position line.
    def legal(self, position):
        self.send(position)
        self.send("go perft 1")
        return set(m.group(1) for m in (re.match(r"([a-h][1-8][a-h][1-8][qrbn]?): 1$", l)
                                        for l in self.read_until("Nodes searched")) if m)

    # Returns (FEN, checkers) after a position line.
    def board(self, position):
        self.send(position)
        self.send("d")
        fen, checkers = None, None
        for line in self.read_until("Checkers:"):
            if line.startswith("Fen: "):
                fen = line[5:].strip()
            if line.startswith("Checkers:"):
                checkers = line[9:].split()
        if fen is None:
            raise RuntimeError("stockfish (the rules) gave no Fen line")
        return fen, checkers

    # Returns the first four FEN fields after a position line.
    def fen(self, position):
        return " ".join(self.board(position)[0].split()[:4])

    # Returns (legal moves, FEN, checkers) of a position line.
    def examine(self, position):
        legal = self.legal(position)
        fen, checkers = self.board(position)
        return legal, fen, checkers

    # Chooses a move at a low strength: the best of a short search among the
    # allowed moves (all legal ones when none are given), None when there is
    # no legal move.
    def choose(self, position, allowed=None, movetime=20):
        allowed = sorted(allowed if allowed is not None else self.legal(position))
        if not allowed:
            return None
        self.send(position)
        self.send("go movetime %d searchmoves %s" % (movetime, " ".join(allowed)))
        best = self.read_until("bestmove")[-1].split()
        return best[1] if len(best) > 1 and best[1] in allowed else allowed[0]

    # Ends Stockfish.
    def close(self):
        try:
            self.send("quit")
        except OSError:
            pass
        self.registry.end(self.proc, 5)


# Returns an oracle when Stockfish is installed, else None.
def oracle_if_installed(name="stockfish"):
    path = find_program(name)
    return Oracle(path) if path else None


# ---------------------------------------------------------------- the GUI's home

# Returns the library that makes xboard take $HOME as its home: the one
# given, else the one built beside the engine (build/release/tools), else
# the source tree's release build's; None when there is none.
def home_library(given, engine):
    if given:
        return os.path.abspath(given) if os.path.isfile(given) else None
    for folder in (os.path.join(os.path.dirname(engine), "tools"), os.path.join(SOURCE, "build", "release", "tools")):
        path = os.path.join(folder, HOME_LIBRARY)
        if os.path.isfile(path):
            return path
    return None


# Returns the environment of a GUI that reads and writes nothing of the
# user's: HOME and the XDG folders in a throw-away home (made here); with the
# library, xboard takes that HOME as its home too, which it otherwise reads
# from the user database (so ~/.xboardrc, whose recent engines lengthen the
# Engine menu, would be the user's). clean: a PATH of the system's and none
# of the user's variables (the GTK GUIs).
def gui_env(home, display, library=None, clean=False):
    folders = {"XDG_CONFIG_HOME": ".config", "XDG_DATA_HOME": os.path.join(".local", "share"),
               "XDG_CACHE_HOME": ".cache"}
    for sub in folders.values():
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "GSETTINGS_BACKEND": "keyfile", "GSK_RENDERER": "cairo",
           "NO_AT_BRIDGE": "1"} if clean else dict(os.environ)
    env.update({name: os.path.join(home, sub) for name, sub in folders.items()}, DISPLAY=display, HOME=home)
    if library:
        env.update(LD_PRELOAD=library, ORVANELLE_MAISON_SEUL="1")
    return env


# Quotes a program and its arguments into one xboard engine command.
def xboard_engine_command(path, args):
    words = [path] + list(args)
    return " ".join('"%s"' % w if " " in w else w for w in words)


# ---------------------------------------------------------------- the display

# Starts Xvfb on a display it picks itself; returns (process, display).
def start_xvfb(xvfb, log_path, screen="1024x768x24"):
    read_end, write_end = os.pipe()
    with open(log_path, "w") as log:
        proc = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
    os.close(write_end)
    text = b""
    limit = time.monotonic() + 15
    try:
        while not text.endswith(b"\n") and time.monotonic() < limit:
            ready, _, _ = select.select([read_end], [], [], 0.2)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                text += chunk
            elif proc.poll() is not None:
                break
    finally:
        os.close(read_end)
    if not text.strip().isdigit():
        end_child(proc)
        raise RuntimeError("Xvfb gave no display (see %s)" % log_path)
    return proc, ":" + text.strip().decode()


# The programs the screen needs, and whether each is installed.
def screen_tools_installed(clipboard=True):
    return all(shutil.which(p) for p in ["xdotool", "import"] + (["xclip"] if clipboard else []))


class Screen:
    """The X display: windows, xdotool input, the clipboard, screenshots."""

    def __init__(self, display, out):
        self.env = dict(os.environ, DISPLAY=display)
        self.out = out

    # Runs xdotool with arguments; returns its standard output.
    def xdotool(self, *words):
        r = subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env,
                           capture_output=True, text=True, timeout=20)
        return r.stdout

    # Returns the visible windows as (id, name, x, y, width, height).
    def windows(self):
        found = []
        for wid in self.xdotool("search", "--onlyvisible", "--name", "").split():
            name = self.xdotool("getwindowname", wid).strip()
            vals = dict(re.findall(r"(\w+)=(-?\d+)", self.xdotool("getwindowgeometry", "--shell", wid)))
            if vals:
                found.append((wid, name, int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])))
        return found

    # Returns the first visible window whose name matches, or None.
    def window(self, pattern):
        for w in self.windows():
            if re.search(pattern, w[1]):
                return w
        return None

    # Waits for a window whose name matches; returns it, or None after delay s.
    def wait_window(self, pattern, delay):
        found = []
        wait_until(lambda: found.append(self.window(pattern)) or found[-1] is not None, delay, 0.2)
        return found[-1] if found else None

    # Returns the title of a window, or "" when it has gone.
    def title(self, wid):
        return self.xdotool("getwindowname", wid).strip()

    # Saves a screenshot of the whole screen, or of a part, as PNG.
    def shot(self, name, crop=None):
        path = os.path.join(self.out, name)
        cmd = ["import", "-window", "root"]
        if crop:
            x, y, w, h = crop
            cmd += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
        subprocess.run(cmd + [path], env=self.env, timeout=30, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    # Returns the screen as (width, height, rgb bytes).
    def pixels(self):
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                           capture_output=True, timeout=30)
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", r.stdout)
        if not m:
            raise RuntimeError("no screenshot from import")
        return int(m.group(1)), int(m.group(2)), r.stdout[m.end():]

    # Returns the box (left, top, right, bottom, the last two past the end)
    # of the screen's pixels in any of the colours, looked at every second
    # pixel; None when there are none.
    def colour_box(self, colours):
        width, height, rgb = self.pixels()
        wanted = [bytes(c) for c in colours]
        left, top, right, bottom = width, height, -1, -1
        for y in range(0, height, 2):
            row = rgb[3 * width * y:3 * width * (y + 1)]
            xs = [x for x in range(0, width, 2) if row[3 * x:3 * x + 3] in wanted]
            if xs:
                left, right = min(left, xs[0]), max(right, xs[-1])
                top, bottom = min(top, y), max(bottom, y)
        return None if right < 0 else (left, top, right + 2, bottom + 2)

    # Clicks at a point (button 1 unless told).
    def click_at(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.15)
        self.xdotool("click", button)
        time.sleep(0.25)

    # Clicks at once, without the pauses of a person who looks first (and
    # without --sync, which waits for ever when the pointer is already there).
    def quick_click(self, x, y):
        self.xdotool("mousemove", x, y, "sleep", "0.03", "click", "1")

    # Drags from one point to another, the button held down.
    def drag(self, x0, y0, x1, y1):
        self.xdotool("mousemove", "--sync", x0, y0)
        time.sleep(0.15)
        self.xdotool("mousedown", 1)
        for i in range(1, 6):
            self.xdotool("mousemove", "--sync", x0 + (x1 - x0) * i // 5, y0 + (y1 - y0) * i // 5)
            time.sleep(0.05)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)

    # Puts a text into the clipboard, as a person's Copy in another program.
    def set_clipboard(self, text):
        p = subprocess.Popen(["xclip", "-selection", "clipboard"], stdin=subprocess.PIPE, env=self.env)
        p.communicate(text.encode(), timeout=10)

    # Returns the text in the clipboard.
    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, text=True, timeout=10).stdout

    # Presses keys on a window (focus given to it first).
    def key(self, wid, *keys):
        self.xdotool("windowfocus", "--sync", wid)
        time.sleep(0.1)
        self.xdotool("key", "--clearmodifiers", *keys)
        time.sleep(0.4)


class Board:
    """A board on the screen, from the box its squares cover: the point of
    each square, White at the bottom unless flipped."""

    def __init__(self, box, flipped=False):
        self.left, self.top, right, bottom = box
        self.w, self.h = (right - self.left) / 8.0, (bottom - self.top) / 8.0
        self.flipped = flipped

    # Returns the centre of a square ("e2").
    def point(self, square):
        f, r = ord(square[0]) - ord("a"), int(square[1]) - 1
        if self.flipped:
            f, r = 7 - f, 7 - r
        return int(self.left + (f + 0.5) * self.w), int(self.top + (7 - r + 0.5) * self.h)

    # Makes a move the way a person does it: a click on each square.
    def move(self, screen, text):
        screen.click_at(*self.point(text[:2]))
        screen.click_at(*self.point(text[2:4]))

    # Makes a move at once: a quick click on each square.
    def quick_move(self, screen, text):
        for square in (text[:2], text[2:4]):
            screen.quick_click(*self.point(square))
            time.sleep(0.05)

    # Drags a piece from one square to another.
    def drag(self, screen, frm, to):
        screen.drag(*self.point(frm), *self.point(to))


# ---------------------------------------------------------------- a GUI's run

class Gui:
    """A GUI on an Xvfb display of its own, and every process it starts:
    at the end the GUI is asked to leave, then ended, and whatever it left
    running (its engines and their relays) is killed."""

    def __init__(self, xvfb, out, size="1280x1024x24"):
        self.proc, self.started, self.seen = None, None, {}
        self.xvfb, self.display = start_xvfb(xvfb, os.path.join(out, "xvfb.log"), size)
        self.screen = Screen(self.display, out)

    # Starts the GUI, its output into a file.
    def start(self, cmd, env, cwd, output):
        with open(output, "w") as f:
            self.proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.STDOUT,
                                         env=env, cwd=cwd)
        self.started = start_time(self.proc.pid)
        return self.proc

    # Records the processes the GUI runs now.
    def record(self):
        if self.proc is not None:
            record_descendants(self.proc.pid, self.seen)

    # Whether the GUI still runs.
    def running(self):
        return self.proc is not None and self.proc.poll() is None

    # Waits up to delay seconds for the GUI to leave by itself.
    def wait_exit(self, delay):
        return wait_until(lambda: not self.running(), delay)

    # Ends the GUI (SIGTERM, then SIGKILL after gentle seconds), then every
    # process it left, then the display.
    def close(self, gentle=5.0):
        try:
            if self.proc is not None:
                self.record()
                if self.running():
                    signal_if_same(self.proc.pid, self.started, signal.SIGTERM)
                    try:
                        self.proc.wait(timeout=gentle)
                    except subprocess.TimeoutExpired:
                        self.proc.kill()
                        self.proc.wait(timeout=5)
                if not wait_gone(self.seen, 3.0):
                    for pid, t in self.seen.items():
                        signal_if_same(pid, t, signal.SIGKILL)
                    wait_gone(self.seen, 3.0)
        finally:
            end_child(self.xvfb)


# ---------------------------------------------------------------- the engine's log

# Reads the engine's log: the words it logged as unknown that the GUI's
# scenarios rely on, and the others (a GUI's words that need no answer).
def unknown_words(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            unknown = [l[len(UNKNOWN):] for l in f.read().splitlines() if l.startswith(UNKNOWN)]
    except OSError:
        return [], []
    needed = sorted(set(w for w in unknown if w in GUI_WORDS or re.fullmatch(r"[PNBRQKx][a-h][1-8]", w)))
    return needed, sorted(set(unknown) - set(needed))


# Whether the engine's log ends with its stop note (it left on quit).
def stopped_cleanly(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [l for l in f.read().splitlines() if l.strip()]
    except OSError:
        return False
    return bool(lines) and STOP_NOTE in lines[-1]
