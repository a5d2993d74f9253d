"""What the terminal campaign's cases share: the program under test, its
start in a tmux pane through pane_job.py, the screen's texts, and the
checks of the prompt, the room and the terminal's modes at the end."""

import os
import shlex
import subprocess
import sys

import e2e

PROMPT = "NSEWUDHQ ?: "
LIVINGRM = [
    "You are in a large Room with short brown carpeting",
    "The ceiling is flat white, and the room is full of furniture.",
    "A TV is blaring a commercial for cookies. Stairs",
    "rise on the east, a faint light shines from the south.",
]
DINING_1 = "A Chandelier lamp hangs from the ceiling. The room has a"
CANT_GO_1 = "             You can't go there !"
TOP = "╔" + "═" * 57 + "╗"
BOTTOM = "╚" + "═" * 57 + "╝"

camp = e2e.Campaign("terminal")
VORLAN = None  # the game; main sets it and LINE_EDITOR
LINE_EDITOR = True  # the build has libedit: the program draws the typed line itself


def built_with_line_editor(build_dir):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            return any(l.strip() == "LIBEDIT_FOUND:INTERNAL=1" for l in f)
    except OSError:
        return True  # not a CMake build folder: expect everything


def needs_line_editor(fn):
    """Without libedit the terminal's own line editing holds the half-typed
    line where the program cannot draw it again."""
    def case():
        if not LINE_EDITOR:
            e2e.left_out(fn.__name__, "the build has no line editor")
            return
        fn()
    case.__name__ = fn.__name__
    return case


def start(world, args=(), scale="0", term=None, sound="off", file_limit=None, env=None,
          size=(80, 25)):
    """term: a TERM for the program ("" to leave it unset), else tmux's own.
    file_limit: RLIMIT_FSIZE in bytes for the run. env: more variables.
    size: the window's columns and rows at start."""
    job = os.path.join(e2e.HERE, "pane_job.py")
    words = [sys.executable, job, VORLAN, *args]
    if file_limit is not None:
        words = ["prlimit", f"--fsize={file_limit}"] + words
    if term is not None:
        words = ["env", "-u", "TERM"] + ([f"TERM={term}"] if term else []) + words
    command = " ".join(shlex.quote(a) for a in words)
    return e2e.Tmux(command, world.dir,
                    e2e.base_env(VORLAN_WAIT_SCALE=scale, VORLAN_SOUND=sound, **(env or {})), size)


def at_prompt(t, row=17):
    t.wait_row(row, lambda r: r.startswith(PROMPT.rstrip()), f"the prompt on row {row}")


def in_livingrm(t):
    at_prompt(t)
    rows = t.rows()
    assert rows[7:11] == LIVINGRM, "room text not on rows 8 to 11\n" + t.screen()


def ended(t, code):
    """The END line of the pane job: exit code and the terminal's modes."""
    t.wait_text("END rc=", timeout=15)
    line = next(r for r in t.rows() if "END rc=" in r)
    # The program leaves the cursor on a fresh line, where the shell's
    # prompt (here the pane job's line) starts.
    assert line.startswith("END rc="), f"the run did not end on a fresh line\n{t.screen()}"
    words = line.split()
    assert f"rc={code}" in words, f"expected exit code {code}: {line}\n{t.screen()}"
    check_modes(line, t)


def check_modes(line, t):
    words = set(line.split())
    missing = {"modes=same", "icanon", "echo", "isig"} - words
    assert not missing and not {"-icanon", "-echo"} & words, \
        f"terminal not back in its normal mode ({line})\n{t.screen()}"


def starter_world():
    w = e2e.World()
    w.starter(VORLAN)
    return w


def to_key_wait(t):
    t.type("d")
    t.keys("Enter")
    t.wait_row(8, lambda r: r == CANT_GO_1, "the can't-go message")


def to_line_read(t):
    t.type("no")  # half a command typed


def program_pid(t):
    """The program's process: the pane job's child."""
    job = t.tmux("display-message", "-p", "-t", "main", "#{pane_pid}").strip()
    def child():
        try:
            with open(f"/proc/{job}/task/{job}/children") as f:
                return f.read().split()
        except OSError:
            return None
    return int(e2e.wait_until(child, 10, "the program's process")[0])


def stop_and_resume(t):
    """Ctrl-Z, the stopped program's modes checked, then fg; the screen is
    painted again (the pane job's lines gone)."""
    t.keys("C-z")
    t.wait_text("STOPPED")
    check_modes(next(r for r in t.rows() if "STOPPED" in r), t)
    t.type("fg")
    t.keys("Enter")
    e2e.wait_until(lambda: not any("STOPPED" in r for r in t.rows()), 10,
                   "the screen painted again after the resume")


def key_mode(t):
    """True while the pane's terminal reads single keys without echo."""
    words = subprocess.run(["stty", "-F", t.tty(), "-a"], stdout=subprocess.PIPE,
                           text=True).stdout.split()
    return "-icanon" in words and "-echo" in words


def cursor(t):
    """Column and row of the cursor, from 1."""
    x, y = t.tmux("display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}").split()
    return int(x) + 1, int(y) + 1
