# releve.py: the short game that tools/pychess-gui and tools/gnome-chess-gui
# play through tools/cecp-tee, shared by both (import releve): the
# transcript the relay writes, the engine's wrapper, the scripted game
# under CECP and under UCI with one Undo, the checks of every engine
# process of a UCI run, the GUI's end, and the run of a short game from the
# GUI's start to its summary. What differs between the GUIs (their settings
# files, their start pages, the board's place, a second game) comes from
# the tool as an object of its own (see run). Standard library only.

import os
import re
import shutil
import signal
import sys
import time

import outils  # this folder's shared module

note = outils.notes(os.path.basename(sys.argv[0]) or "releve")


class Transcript:
    """The log cecp-tee writes: what the GUI sent (->) and the engine said (<-)."""

    def __init__(self, path):
        self.path = path
        self.mark_at = 0

    # Returns the log's entries as (pid, seconds, mark, text); the pid of the
    # relay when cecp-tee wrote it (--pid), else None.
    def tagged(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            return []
        found = []
        for line in lines:
            m = re.match(r"\s*([\d.]+) (?:(\d+) )?(->|<-|\*\*) ?(.*)$", line)
            if m:
                pid = int(m.group(2)) if m.group(2) else None
                found.append((pid, float(m.group(1)), m.group(3), m.group(4)))
        return found

    # Returns the log's entries as (seconds, mark, text).
    def entries(self):
        return [entry[1:] for entry in self.tagged()]

    # Returns the entries of the engine processes that play the game: all
    # but those given an analysis search ("go infinite" or "go movetime", as
    # PyChess's hint analyser is; its players search by the clock or a depth).
    def game_entries(self, start=0):
        return self.players(start)[0]

    # Returns the players' entries from start on, and how many of them come
    # before the mark, from one reading of the log.
    def players(self, start=0):
        tagged = self.tagged()
        analysers = set(pid for pid, _, m, t in tagged
                        if pid is not None and m == "->" and re.match(r"go .*\b(infinite|movetime)\b", t))
        before = sum(1 for entry in tagged[start:self.mark_at] if entry[0] not in analysers)
        return [entry[1:] for entry in tagged[start:] if entry[0] not in analysers], before

    # Marks the end: later waits look only past it.
    def mark(self):
        self.mark_at = len(self.tagged())

    # Waits for an entry past the mark (mark "->" or "<-", text matching),
    # of the players only when told.
    def wait_for(self, mark, pattern, timeout, players=False):
        limit = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            found = self.game_entries(self.mark_at) if players else self.entries()[self.mark_at:]
            for _, m, text in found:
                if m == mark and regex.search(text):
                    return regex.search(text)
            if time.monotonic() > limit:
                return None
            time.sleep(0.1)


# Writes the engine's wrapper: cecp-tee logging into the transcript (with
# each process's id under UCI, where two may run at once).
def write_wrapper(path, transcript, engine, args, protocol):
    tee = [os.path.join(outils.HERE, "cecp-tee")] + (["--pid"] if protocol == "uci" else [])
    words = tee + [transcript, engine] + args
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec " + " ".join("'%s'" % w for w in words) + ' "$@"\n')
    os.chmod(path, 0o755)


# Returns the README's engines.conf entry for GNOME Chess under a protocol
# (an indented block of its GNOME Chess section that starts "[Orvanelle]"
class Game:
    """The GUI on the screen, its board, and the moves and keys made on it."""

    def __init__(self, args, screen, transcript, board):
        self.args, self.screen, self.transcript, self.board = args, screen, transcript, board

    # Makes a move with two clicks.
    def move(self, text):
        self.board.move(self.screen, text)

    # Presses keys on the GUI's window.
    def key(self, *keys):
        w = self.screen.window(self.args.window)
        if w:
            self.screen.key(w[0], *keys)


# Plays the scripted game; returns the faults.
def play(game, transcript, args):
    faults = []
    before, after = args.scripts[args.side]
    wait = args.wait
    if args.side == "black":
        # the engine's first move, or (PyChess) the position after the book's
        transcript.mark_at = 0
        limit = time.monotonic() + wait
        while time.monotonic() < limit:
            entries = transcript.entries()
            if any(m == "<-" and t.startswith("move ") for _, m, t in entries) or \
                    any(m == "->" and (t == "." or t.startswith("setboard ")) for _, m, t in entries):
                break
            time.sleep(0.2)
        else:
            faults.append("the engine did not open the game as White within %d s" % wait)
            return faults
        time.sleep(1.5)
    for phase, moves in (("before", before), ("after", after)):
        for text in moves:
            transcript.mark()
            game.move(text)
            # the move itself, or (PyChess, its book answering for the engine)
            # the position after the book's reply, in edit mode or by setboard
            reached = transcript.wait_for("->", r"(^|\s)%s$|^edit$|^setboard " % text, 10)
            if reached is None:
                faults.append("%s did not reach the engine" % text)
                return faults
            if reached.group(0) in ("edit", "setboard "):
                note("%s: the book answered, the engine got the position (%s)" % (text, reached.group(0).strip()))
                time.sleep(1.5)
                continue
            if transcript.wait_for("<-", r"^move \S+", wait) is None:
                faults.append("no engine move after %s within %d s" % (text, wait))
                return faults
            time.sleep(1.5)  # the GUI shows the move
        if phase == "before":
            transcript.mark()
            game.key("ctrl+z")
            if transcript.wait_for("->", r"^undo$", 10) is None:
                faults.append("Undo sent no 'undo'")
                return faults
            time.sleep(2.0)
            game.screen.shot("after-undo.png")
    return faults



# Returns a UCI position line with moves played after it.
def followed_by(line, *moves):
    words = line.split()
    if "moves" not in words:
        words.append("moves")
    return " ".join(words + list(moves))


# Returns the transcript's entries for each engine process the GUI ran, in
# the order they started, as (the relay's pid or None, entries): by the
# relay's pid, or split at each start note.
def sessions(tagged):
    found, by_pid = [], {}
    for pid, seconds, mark, text in tagged:
        if pid is not None:
            if pid not in by_pid:
                by_pid[pid] = []
                found.append((pid, by_pid[pid]))
            by_pid[pid].append((seconds, mark, text))
            continue
        if mark == "**" and text.startswith("start "):
            found.append((None, []))
        if found:
            found[-1][1].append((seconds, mark, text))
    return found


# Returns the position line in force at the end of the entries.
def last_position(entries):
    for _, mark, text in reversed(entries):
        if mark == "->" and text.startswith("position "):
            return text
    return None


# Plays the scripted game under UCI; returns the faults. The position the
# game has reached is kept as a position line (the last one sent, followed
# by the engine's move), None while it is not known (after a move PyChess's
# book played for the engine without a word to it); each line that reaches
# the engine must be that position followed by our move.
def play_uci(game, transcript, args, oracle):
    faults = []
    before, after = args.scripts[args.side]
    wait = args.wait
    current = "position startpos"
    behind = []  # the position before each of our moves, for Undo

    # the engine's answer to the last "go": the position it leads to, or
    # None when no bestmove came; the position is the one in force when the
    # bestmove came (a GUI that ponders sends the next one right after it)
    def answer():
        found = transcript.wait_for("<-", r"^bestmove (\S+)", wait, players=True)
        if found is None:
            return None
        entries, before = transcript.players()
        first = next(i for i, (_, m, t) in enumerate(entries)
                     if i >= before and m == "<-" and t.startswith("bestmove "))
        return followed_by(last_position(entries[:first]), found.group(1))

    if args.side == "black":
        # the engine's first move; PyChess's book plays it without a word to
        # the engine, which hears of the game with our first move
        if transcript.wait_for("->", r"^ucinewgame$", wait, players=True) is None:
            faults.append("no ucinewgame within %d s" % wait)
            return faults
        if transcript.wait_for("->", r"^go( |$)", 3 if args.book else wait, players=True):
            current = answer()
            if current is None:
                faults.append("the engine did not open the game as White within %d s" % wait)
                return faults
        elif args.book:
            note("the book opened the game for the engine")
            current = None
        else:
            faults.append("no go for the engine's first move")
            return faults
        time.sleep(1.5)
    for phase, moves in (("before", before), ("after", after)):
        for text in moves:
            transcript.mark()
            behind.append(current)
            game.move(text)
            reached = transcript.wait_for("->", r"^position .*\s%s$" % text, 10, players=True)
            if reached is None:
                if args.book and not (phase == "after" and text == moves[-1]):
                    note("%s: no position line for the player within 10 s (PyChess's book answered it?)" % text)
                    current = None
                    time.sleep(1.5)
                    continue
                faults.append("no position line ending with %s reached the engine" % text)
                return faults
            line = reached.group(0)
            if oracle and current and oracle.fen(followed_by(current, text)) != oracle.fen(line):
                faults.append("%s: \"%s\" is not the game, %s then %s" % (text, line, current, text))
            if transcript.wait_for("->", r"^go( |$)", 10, players=True) is None:
                faults.append("no go after the position with %s" % text)
                return faults
            current = answer()
            if current is None:
                faults.append("no bestmove after %s within %d s" % (text, wait))
                return faults
            time.sleep(1.5)  # the GUI shows the move
        if phase == "before":
            transcript.mark()
            game.key("ctrl+z")
            time.sleep(2.0)
            sent = [t for _, m, t in transcript.game_entries(transcript.mark_at) if m == "->"]
            note("at Undo the GUI sent the player: %s" % (" | ".join(sent) or "nothing"))
            current = behind.pop()  # our last move and the engine's answer taken back
            game.screen.shot("after-undo.png")
    return faults


# Starts a second game (Ctrl+N) and waits for the engine's start in it: its
# first move when it has White and the GUI leaves it the move. GNOME Chess
# first asks whether to save the game: the middle one of the three buttons
# of that small nameless window, "Abandon game"; then its New Game dialog,
# with "Start" at the right of the title bar. PyChess shows its New Game
# dialog, two people at first: the engine is chosen for the other side, then
# "Start Game"; the first game stays open in its own tab. Returns the
# faults.
# answers to isready and go, the legality of each bestmove, the info strings
# about unknown commands or illegal moves. Returns the faults.
def uci_session_faults(tagged, oracle, stopped=()):
    faults = []
    for number, (relay, session) in enumerate(sessions(tagged), 1):
        where = "engine %d" % number
        # the searches asked for and not answered yet, oldest first: a GUI
        # may send "stop", a position and the next "go" at once, before the
        # bestmove of the search it stopped
        pending_ready, searches, stop_sent, position = 0, [], False, None
        for index, (_, mark, text) in enumerate(session):
            word = text.split()[0] if text.split() else ""
            if mark == "->" and word == "isready":
                pending_ready += 1
            elif mark == "<-" and text == "readyok":
                pending_ready -= 1
            elif mark == "->" and word == "position":
                position = text
            elif mark == "->" and word == "stop":
                stop_sent = bool(searches)
            elif mark == "->" and word == "go":
                if searches and not stop_sent:
                    faults.append("%s: \"%s\" while the search of \"%s\" ran" % (where, text, searches[-1][1]))
                searches.append((position, text, index))
                stop_sent = False
            elif mark == "<-" and word == "bestmove":
                if not searches:
                    faults.append("%s: %s without a go" % (where, text))
                    continue
                answered = searches.pop(0)
                move = text.split()[1] if len(text.split()) > 1 else ""
                if oracle and answered[0]:
                    legal = oracle.legal(answered[0])
                    if not (move in legal or (move in outils.NO_MOVE and not legal)):
                        faults.append("%s: %s is not legal after \"%s\"" % (where, text, answered[0]))
            elif mark == "<-" and word == "info" and re.match(r"info string (unknown|illegal|position)", text):
                faults.append("%s: the engine said \"%s\"" % (where, text))
        if pending_ready > 0:
            faults.append("%s: %d isready without readyok" % (where, pending_ready))
        for _, line, index in searches:
            after = [t for _, m, t in session[index + 1:] if m == "->"]
            # a relay the GUI stopped (SIGSTOP) passes nothing on any more
            if "quit" not in after and relay not in stopped:
                faults.append("%s: \"%s\" got no bestmove" % (where, line))
    return faults


# Returns the recorded processes that still run and that are engines (the
# binary) or their relays (cecp-tee), as two lists.
def engine_processes(seen, engine):
    engines, relays = [], []
    for pid, started in seen.items():
        try:
            exe = os.readlink("/proc/%d/exe" % pid)
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        if outils.start_time(pid) != started:
            continue
        if exe == os.path.realpath(engine):
            engines.append(pid)
        elif any(w.endswith(b"/cecp-tee") for w in words):
            relays.append(pid)
    return engines, relays


# After Ctrl+Q: ends the GUI if it still runs (SIGTERM to its processes,
# the engines and their relays left alone), then gives the engines 5 s to
# end on their own, their input closed; returns the faults, and adds to
# stopped the processes the GUI left stopped.
def shutdown_faults(proc, seen, engine, out, stopped):
    outils.record_descendants(proc.pid, seen)
    if proc.poll() is None:
        crash = ""
        try:
            with open(os.path.join(out, "gui.out"), encoding="utf-8", errors="replace") as f:
                errors = [l for l in f.read().splitlines() if re.match(r"\w*Error: ", l)]
            crash = " (its last error: %s)" % errors[-1] if errors else ""
        except OSError:
            pass
        note("the GUI still ran 3 s after Ctrl+Q%s: ended with SIGTERM" % crash)
        engines, relays = engine_processes(seen, engine)
        for pid, started in seen.items():
            if pid not in engines and pid not in relays:
                outils.signal_if_same(pid, started, signal.SIGTERM)
    limit = time.monotonic() + 5.0
    while engine_processes(seen, engine)[0] and time.monotonic() < limit:
        time.sleep(0.1)
    engines, relays = engine_processes(seen, engine)
    # PyChess stops its players with SIGSTOP when a game ends: a process the
    # GUI stopped cannot read the end of its input
    stopped += [pid for pid in engines + relays if outils.process_state(pid) == "T"]
    if stopped:
        note("engine or relay process %s left stopped (SIGSTOP) by the GUI" % " ".join(map(str, stopped)))
    running = [pid for pid in engines if pid not in stopped and outils.parent_map().get(pid) not in stopped]
    if running:
        return ["engine process %s still ran 5 s after its GUI" % " ".join(map(str, running))]
    return []


# Plays the short game (the tool's own scenario comes instead when it has
# one: gui.scenarios); appends the results.
def short_game(args, gui, screen, transcript, oracle, session, results):
    gui.before_game(screen, transcript)
    game = Game(args, screen, transcript, gui.board(screen))
    screen.shot("start.png")
    session.record()
    faults = play_uci(game, transcript, args, oracle) if args.protocol == "uci" else play(game, transcript, args)
    if faults and screen.window(r"^Oops"):
        # GNOME Chess's own verdict on an engine that does not answer
        faults.append("GNOME Chess gave up: \"The computer player is confused\"")
    session.record()
    screen.shot("end.png")
    results.append(("game as %s" % args.side, faults))
    if args.new_game and not faults:
        results.append(("new game", gui.new_game(game, transcript)))
        session.record()


# Runs the GUI in a throw-away home under Xvfb with the engine behind
# cecp-tee, plays the short game (or the tool's scenarios), closes the GUI
# with Ctrl+Q, checks what the engine processes said and left; prints the
# results and returns the exit status. gui is the tool's own part: program,
# window (a pattern of its main window's title), setup_home(home, wrapper),
# before_game(screen, transcript), board(screen) (an outils.Board),
# new_game(game, transcript), and scenarios (None, or a function of
# (screen, transcript, oracle) that returns results in place of the game).
def run(args, gui, engine, xvfb):
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    home, run_dir = os.path.join(out, "home"), os.path.join(out, "run")
    os.makedirs(home)
    os.makedirs(run_dir)
    transcript_path = os.path.join(out, "transcript.log")
    wrapper = os.path.join(out, "engine")
    write_wrapper(wrapper, transcript_path, engine, args.engine_args.split(), args.protocol)
    gui.setup_home(home, wrapper)
    args.window = gui.window
    oracle = None
    if args.protocol == "uci" or gui.scenarios:
        oracle = outils.oracle_if_installed()
        if oracle is None:
            note("no stockfish: the engine's moves are not checked for legality")

    signal.signal(signal.SIGTERM, outils.on_sigterm)
    session, results, stopped = None, [], []  # stopped: the processes the GUI left stopped
    transcript = Transcript(transcript_path)
    try:
        session = outils.Gui(xvfb, out)
        screen = session.screen
        session.start(["dbus-run-session", "--", gui.program], outils.gui_env(home, session.display, clean=True),
                      run_dir, os.path.join(out, "gui.out"))
        # PyChess first looks for engines
        if not outils.wait_until(lambda: session.record() or screen.window(gui.window), 90, 0.5):
            screen.shot("no-window.png")
            raise RuntimeError("no %s window (windows: %s)" % (os.path.basename(gui.program),
                                                               [w[1] for w in screen.windows()]))
        time.sleep(4.0)  # the GUI settles: its start-up work goes on after the window shows
        if gui.scenarios:
            results += gui.scenarios(screen, transcript, oracle)
        else:
            short_game(args, gui, screen, transcript, oracle, session, results)
        Game(args, screen, transcript, None).key("ctrl+q")
        session.wait_exit(3.0)
    except RuntimeError as e:
        results.append(("set-up", [str(e)]))
    finally:
        if session is not None and session.proc is not None and args.protocol == "uci":
            results.append(("shutdown", shutdown_faults(session.proc, session.seen, engine, out, stopped)))
        if session is not None:
            session.close()

    # the engine's log, wherever the GUI ran it
    for folder, _, files in os.walk(out):
        if outils.ENGINE_LOG in files and folder != out:
            shutil.copy(os.path.join(folder, outils.ENGINE_LOG), os.path.join(out, outils.ENGINE_LOG))
            note("engine's working folder: %s" % os.path.relpath(folder, out))
    needed, others = outils.unknown_words(os.path.join(out, outils.ENGINE_LOG))
    if needed:
        results.append(("engine-log", ["words of the game logged as unknown: " + " ".join(needed)]))
    if others:
        note("also logged as unknown (no answer needed): " + " ".join(others))
    if args.protocol == "uci":
        results.append(("uci-sessions", uci_session_faults(transcript.tagged(), oracle, stopped)))
    if oracle:
        oracle.close()

    # what the GUI sent, in order, for the record
    sent = [text for _, mark, text in transcript.entries() if mark in ("->", "**")]
    with open(os.path.join(out, "sent.txt"), "w") as f:
        f.write("\n".join(sent) + "\n")
    note("the GUI sent (and ** notes): " + " | ".join(s for s in sent if not s.startswith("accepted ")))
    failed = 0
    for name, faults in results:
        failed += bool(faults)
        print("%-14s %s" % (name, "ok" if not faults else "FAILED: " + "; ".join(faults)), flush=True)
    print("%d passed, %d failed" % (len(results) - failed, failed), flush=True)
    return 0 if failed == 0 else 1


# After the GUI's second game has been asked for: waits until it reaches the
# engine, and (opens: the engine has White and the GUI leaves it the move)
# the engine's first move. Returns the faults.
def new_game_started(game, transcript, args, opens):
    start = r"^ucinewgame$" if args.protocol == "uci" else r"^new$|^xboard$"
    if transcript.wait_for("->", start, args.wait, players=True) is None:
        return ["the new game did not reach the engine"]
    if opens:
        engine_move = r"^bestmove \S+" if args.protocol == "uci" else r"^move \S+"
        if transcript.wait_for("<-", engine_move, args.wait, players=True) is None:
            return ["the engine did not open the new game as White within %d s" % args.wait]
    time.sleep(2.0)  # the GUI shows it
    game.screen.shot("new-game-started.png")
    return []


# The command-line options of a short game, common to both GUI tools.
def add_arguments(p, out):
    p.add_argument("--side", choices=("white", "black"), default="white", help="the person's side")
    p.add_argument("--protocol", choices=("cecp", "uci"), default="cecp",
                   help="how the engine is added to the GUI (default cecp)")
    p.add_argument("--new-game", action="store_true", help="then start a second game (Ctrl+N)")
    p.add_argument("--engine", default=outils.DEFAULT_ENGINE)
    p.add_argument("--engine-args", default="")
    p.add_argument("--name", default="Orvanelle", help="the engine's name in the GUI's list")
    p.add_argument("--out", default=out, help="output folder (default ./%s)" % out)
    p.add_argument("--wait", type=int, default=40, help="longest wait for an engine move, s")


# Finds the GUI, Xvfb and the engine; returns (gui, xvfb, engine), or the
# exit status when one is missing (77 for a program not installed).
def programs(program, engine, clipboard=False):
    gui, xvfb = outils.find_program(program), outils.find_program("Xvfb")
    if not (gui and xvfb and outils.screen_tools_installed(clipboard) and shutil.which("dbus-run-session")):
        print("SKIPPED: %s (it, Xvfb, xdotool, imagemagick, xclip or dbus not installed)" % program, flush=True)
        return outils.SKIP_STATUS
    found = outils.find_program(engine)
    if found is None:
        note("no engine at %s" % engine)
        return 2
    return gui, xvfb, found
