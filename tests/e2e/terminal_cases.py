"""The built program in a real terminal: a tmux pane of 80 by 25, keys typed
with send-keys, the screen read with capture-pane. Every case polls the
screen; none waits a fixed time.

    terminal_cases.py BUILD_DIR [CASE-FILTER]
"""

import os
import shlex
import signal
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
VORLAN = None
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
            print(f"  {fn.__name__}: left out, the build has no line editor")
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


@camp.case
def room_text_on_rows_8_to_11_and_prompt_on_row_17():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        assert t.row(17) == PROMPT.rstrip(), t.screen()
        t.type("n")
        t.keys("Enter")
        t.wait_row(8, lambda r: r == DINING_1, "DiningRm on row 8")
        at_prompt(t)
        t.type("q")
        t.keys("Enter")
        ended(t, 0)
        assert w.read("Vorlan.cfg") == b"2\r\ndiningrm\r\n"


@camp.case
def cant_go_message_on_row_8_then_end_of_input():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        t.type("d")
        t.keys("Enter")
        t.wait_row(8, lambda r: r == CANT_GO_1, "the can't-go message on row 8")
        assert all(not r for i, r in enumerate(t.rows()) if i != 7), t.screen()
        t.type("x")  # one key, no Enter: the key wait takes it alone
        in_livingrm(t)
        t.keys("C-d")
        ended(t, 0)
        assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n"
        assert b"Vorlan Attempt Number 1" in w.read("Vorlan.log")


@camp.case
def dark_room_word_at_column_38_of_row_12():
    with e2e.World() as w:
        w.settings(1, "Cave")
        w.room("Cave", ["Cave DARK", "Shadows", "Shadows", "Shadows", "Shadows"])
        # The word stays only while its pause lasts, so this case waits for real.
        with start(w, scale="1") as t:
            def word_shown():
                rows = t.rows()
                return rows[11] == " " * 37 + "Shadows" and not any(
                    r for i, r in enumerate(rows) if i != 11)
            e2e.wait_until(word_shown, 10, "a word alone at column 38 of row 12")
            at_prompt(t, 21)
            t.type("q")
            t.keys("Enter")
            ended(t, 0)


@camp.case
def command_help_screen_box_characters():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        t.type("help")
        t.keys("Enter")
        t.wait_row(1, lambda r: r == TOP, "the frame's top on row 1")
        rows = t.rows()
        assert rows[14] == BOTTOM, t.screen()
        for r in rows[1:14]:
            assert len(r) == 59 and r[0] == "║" and r[-1] == "║", t.screen()
        assert rows[3] == "║ Vorlan runs and maintain ADVENTURE files in Vorlan.     ║", t.screen()
        assert rows[15] == "   *** Build your own Adventure from text files ***", t.screen()
        assert rows[23] == "Go Home takes you to livingrm.", t.screen()
        t.keys("Space")
        in_livingrm(t)  # "H" in the line: no can't-go message after the key
        t.type("q")
        t.keys("Enter")
        ended(t, 0)


@camp.case
def help_box_box_characters():
    with e2e.World() as w, start(w, ["/?"]) as t:
        ended(t, 0)
        rows = t.rows()
        assert rows[0].startswith("Vorlan v. 6.3 "), t.screen()
        assert rows[1] == TOP and rows[20] == BOTTOM, t.screen()
        for r in rows[2:20]:
            assert len(r) == 59 and r[0] == "║" and r[-1] == "║", t.screen()
        assert rows[4] == "║ Vorlan runs and maintain adventure files in Vorlan.     ║", t.screen()
        assert rows[21] == "   *** Build your own Adventure from text files  ***", t.screen()
        assert w.names() == [], w.names()


# Keys that end a key wait, as tmux key names or as raw bytes: the whole
# sequence is one key press, and nothing of it reaches the next command.
SPECIAL_KEYS = [
    ("up", ["Up"]), ("down", ["Down"]), ("left", ["Left"]), ("right", ["Right"]),
    ("f1", ["F1"]), ("f5", ["F5"]), ("f12", ["F12"]), ("home", ["Home"]),
    ("page_down", ["PageDown"]), ("delete", ["DC"]),
    ("linux_console_f1", [0x1B, 0x5B, 0x5B, 0x41]),
    ("xterm_f1", [0x1B, 0x4F, 0x50]),
    ("alt_x", [0x1B, 0x78]),
    ("escape", ["Escape"]),
    ("enter", ["Enter"]),
    ("e_acute_utf8", [0xC3, 0xA9]),
]


def special_key_case(keys):
    def case():
        with starter_world() as w, start(w) as t:
            in_livingrm(t)
            t.type("d")
            t.keys("Enter")
            t.wait_row(8, lambda r: r == CANT_GO_1, "the can't-go message")
            if isinstance(keys[0], int):
                t.hex(*keys)
            else:
                t.keys(*keys)
            in_livingrm(t)
            t.type("n")
            t.keys("Enter")
            t.wait_row(8, lambda r: r == DINING_1, "DiningRm after the key wait")
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\ndiningrm\r\n", w.read("Vorlan.cfg")
    return case


for name, keys in SPECIAL_KEYS:
    camp.add(f"key_wait_ended_by_{name}_leaks_nothing", special_key_case(keys))


@camp.case
def exit_code_4_leaves_the_terminal_normal():
    with e2e.World() as w:
        # The settings and the log fit; the first room does not.
        with start(w, ["/START"], file_limit=100) as t:
            ended(t, 4)
            t.wait_text("Error in Opening File LivingRm")


@camp.case
def exit_code_4_after_a_key_wait_leaves_the_terminal_normal():
    # The room's file, over 100 bytes, can no longer be written. (A directory
    # in its place would be another program's change: the edit is refused.)
    with starter_world() as w, start(w, file_limit=100) as t:
        in_livingrm(t)
        t.type("lineitem")
        t.keys("Enter")
        t.wait_text("Modifying Position = LivingRm")
        t.type("x")  # the record view's key wait
        t.wait_text("Line to Modify:")
        t.type("3")
        t.keys("Enter")
        t.type("new text")
        t.keys("Enter")
        ended(t, 4)
        t.wait_text("Error in Opening File LivingRm")


@camp.case
def runtime_error_leaves_the_terminal_normal():
    with e2e.World() as w:
        w.write("Vorlan.cfg", e2e.crlf("many", "Kitchen"))
        with start(w) as t:
            ended(t, 106)
            t.wait_text("Runtime error 106 at GetConfig.")


def to_key_wait(t):
    t.type("d")
    t.keys("Enter")
    t.wait_row(8, lambda r: r == CANT_GO_1, "the can't-go message")


def to_line_read(t):
    t.type("no")  # half a command typed


# Ctrl-C and Ctrl-\ at the prompt or a key wait end the run at once, saved
# as Q saves it, and the terminal as it was.
ENDING_KEYS = [("ctrl_c", "C-c", 130), ("ctrl_backslash", "C-\\", 131)]


def ending_key_case(key, code, reach):
    def case():
        with starter_world() as w, start(w) as t:
            in_livingrm(t)
            reach(t)
            t.keys(key)
            ended(t, code)
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", w.read("Vorlan.cfg")
            assert b"Vorlan Attempt Number 1\r\n" in w.read("Vorlan.log")
            assert w.read("ITEMLIST") == b"\r\n"
    return case


for label, key, code in ENDING_KEYS:
    for where, reach in [("key_wait", to_key_wait), ("line_read", to_line_read)]:
        camp.add(f"{label}_during_a_{where}", ending_key_case(key, code, reach))


@camp.case
def ctrl_c_during_a_tune():
    with e2e.World() as w:
        w.settings(1, "Heaven")
        w.room("Heaven", [" Heaven {FLUTE}", "Clouds"])
        # The tune lasts 43 seconds at the real pace (here into a WAV file,
        # the one device sure to be there); Ctrl-C cuts it short.
        with start(w, scale="1", sound="wav:" + w.path("heard.wav")) as t:
            t.wait_row(8, lambda r: r == "Clouds", "the room before its tune")
            t.keys("C-c")
            ended(t, 130)
            assert w.read("Vorlan.cfg") == b"2\r\nHeaven\r\n", w.read("Vorlan.cfg")


def tune_unheard_case(sound):
    """With no device to play it, Heaven's tune (43 seconds at the real
    pace) takes no time: the room and the prompt come at once. The bound
    below only tells a hang, far under the tune's length."""
    def case():
        with starter_world() as w, start(w, scale="1", sound=sound) as t:
            in_livingrm(t)
            t.type("pray")
            t.keys("Enter")
            t.wait_text("To Whom")
            t.type("jesus")
            t.keys("Enter")
            t.wait_row(8, lambda r: r.startswith("You are standing in the clouds"), "Heaven")
            t.wait_row(17, lambda r: r == PROMPT.rstrip(), "the prompt after the tune",
                       timeout=20)
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\nHEAVEN\r\n", w.read("Vorlan.cfg")
    return case


camp.add("a_tune_with_sound_off_takes_no_time", tune_unheard_case("off"))
if not os.path.exists("/dev/snd"):
    # No sound card here, and no PC speaker outside a text console.
    camp.add("a_tune_with_no_sound_device_takes_no_time", tune_unheard_case("auto"))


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


@camp.case
@needs_line_editor
def a_signal_during_a_long_paste_ends_the_run_at_once():
    """A long paste keeps the line editor busy, key after key; a signal
    that comes meanwhile ends the run there, saved as Q, with most of the
    paste not yet taken."""
    for sig, code in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
        with starter_world() as w, start(w) as t:
            shown = os.path.join(w.root, "pane.out")
            t.tmux("pipe-pane", "-t", "main", "cat > " + shlex.quote(shown))
            in_livingrm(t)
            paste = os.path.join(w.root, "paste")
            with open(paste, "w") as f:
                f.write("x" * 200_000)
            t.tmux("load-buffer", "-b", "long", paste)
            pid = program_pid(t)
            t.tmux("paste-buffer", "-b", "long", "-t", "main")
            os.kill(pid, sig)

            def end_line():
                with open(shown, "rb") as f:
                    out = f.read()
                return out if b"END rc=" in out else None
            out = e2e.wait_until(end_line, 15, f"the run to end on {sig.name}")
            assert f"END rc={code} ".encode() in out, out[-300:]
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", w.read("Vorlan.cfg")
            assert b"Vorlan Attempt Number 1" in w.read("Vorlan.log")
            # The line editor had shown only part of the paste.
            assert out.split(b"END rc=")[0].count(b"x") < 200_000, sig.name


@camp.case
def a_signal_while_output_is_stopped_with_ctrl_s_ends_the_run():
    """Ctrl-S stops the terminal's output, and the next screen cannot be
    written; a signal ends the run all the same, saved as Q, before Ctrl-Q."""
    for sig, code in ((signal.SIGTERM, 143), (signal.SIGHUP, 129), (signal.SIGINT, 130)):
        with starter_world() as w, start(w) as t:
            shown = os.path.join(w.root, "pane.out")
            t.tmux("pipe-pane", "-t", "main", "cat > " + shlex.quote(shown))
            in_livingrm(t)
            pid = program_pid(t)
            t.keys("C-s")
            t.type("n")
            t.keys("Enter")
            # The echo of the line, or north's screen, held back by the stop.
            e2e.wait_until(lambda: waiting_on_output(pid), 10, "the run to wait for its output")
            os.kill(pid, sig)
            e2e.wait_until(lambda: not os.path.exists(f"/proc/{pid}/stat")
                           or zombie(pid), 15, f"the run to end on {sig.name}")
            # Where the line editor's echo waits the line is not taken yet.
            assert w.read("Vorlan.cfg") in (b"2\r\nLivingRm\r\n", b"2\r\ndiningrm\r\n"), \
                w.read("Vorlan.cfg")
            t.keys("C-q")
            # The line end after the prompt was output that waited too: the
            # END line may follow the prompt on its row.
            t.wait_text("END rc=", timeout=15)
            line = next(r for r in t.rows() if "END rc=" in r)
            assert f"END rc={code} " in line, f"expected exit code {code}\n{t.screen()}"
            check_modes(line[line.index("END rc="):], t)


def waiting_on_output(pid):
    """Blocked in a write to standard output, or in a poll that waits for
    it (x86-64 system call numbers; elsewhere the kernel's name of a
    terminal write's wait)."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            words = f.read().split()
        nr, first = int(words[0]), int(words[1], 16)
        if nr == 1:  # write
            return first == 1
        if nr in (7, 271):  # poll, ppoll: the first pollfd's descriptor
            with open(f"/proc/{pid}/mem", "rb") as mem:
                mem.seek(first)
                return int.from_bytes(mem.read(4), sys.byteorder, signed=True) == 1
        with open(f"/proc/{pid}/wchan") as f:
            return f.read() == "wait_woken"
    except (OSError, ValueError, IndexError):
        return False


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (OSError, IndexError):
        return True


# Ctrl-C inside an editor dialogue leaves the dialogue: nothing of it is
# written, the room is shown again with the prompt, and a later Q saves.
# Each step: a text to wait for, then what to type (Enter after it unless
# it ends in no line end, a key for a key wait).
DIALOGUES = {
    "zeeout": [("Line1 Dark, Light Toggle", None)],
    "lineitem": [("Line1 Dark, Light Toggle", "x"), ("Line to Modify:", "3\n"),
                 (LIVINGRM[2], "half a new line")],
    "modify": [("Full Name of Room", "Study\n"), ("FILE AS... (8 Char)", "Study\n"),
               ("Describe (1 of 4)", "Walls\n"), ("Describe (2 of 4)", "half")],
    "writebook": [("This page will be Filed As (8 Char)", "Page1\n"),
                  ("Describe Page Line 1 (1 of 4)", "a page")],
    "justlike": [("Memo:", "m\n"), ("Room to Copy", "Kitchen\n"),
                 ("Line1 Dark, Light Toggle", "x"), ("Save As File Name(8 Char):", "Copy1")],
    "nextroom": [("Memo:", "m\n"), ("Save As File Name(8 Char):", "Dining2\n"),
                 ("Full Name of Room", "Hall\n"), ("FILE AS... (8 Char)", "Hall")],
    "makefive": [("Full Name of Room", "Cave\n"), ("FILE AS... (7 Char)", "Cave\n")]
                + [(q, "\n") for q in ("Describe (1 of 4)", "Describe (2 of 4)",
                                       "Describe (3 of 4)", "Describe (4 of 4)", "North to..",
                                       "South to..", "East to..", "West to..", "Up to..",
                                       "Down to..", "Room Holds :")]
                + [("Is Basic Room OK ?", "y\n"), ("Press a key to continue...", None)],
}


def back_in_livingrm(t, gone):
    """The room alone on the screen again, the prompt on row 17."""
    def shown():
        rows = t.rows()
        return (rows[7:11] == LIVINGRM and rows[16] == PROMPT.rstrip()
                and not any(gone in r for r in rows))
    try:
        e2e.wait_until(shown, 10, "the room and the prompt again")
    except AssertionError as e:
        raise AssertionError(f"{e}\n{t.screen()}") from None


def dialogue_left_case(command, steps):
    def case():
        with starter_world() as w, start(w) as t:
            in_livingrm(t)
            before = w.snapshot()
            t.type(command)
            t.keys("Enter")
            for text, answer in steps:
                t.wait_text(text)
                if answer:
                    t.type(answer.rstrip("\n"))
                    if answer.endswith("\n"):
                        t.keys("Enter")
            t.keys("C-c")
            back_in_livingrm(t, steps[0][0])
            assert w.snapshot() == before, f"{command}: something was written"
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", w.read("Vorlan.cfg")
            now = w.snapshot()
            assert {n for n in now if now[n] != before.get(n)} == \
                {"Vorlan.cfg", "Vorlan.log", "ITEMLIST"}, f"{command}: rooms written"
    return case


for command, steps in DIALOGUES.items():
    camp.add(f"ctrl_c_leaves_{command}", dialogue_left_case(command, steps))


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


@camp.case
def ctrl_z_during_a_key_wait_suspends_and_resumes():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        to_key_wait(t)
        stop_and_resume(t)
        t.wait_row(8, lambda r: r == CANT_GO_1, "the can't-go message painted again")
        assert all(not r for i, r in enumerate(t.rows()) if i != 7), t.screen()
        assert key_mode(t), "the key wait took its mode again before painting"
        # Back in the same key wait: one key without Enter ends it.
        t.type("x")
        in_livingrm(t)
        t.type("q")
        t.keys("Enter")
        ended(t, 0)
        assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n"


@camp.case
@needs_line_editor
def ctrl_z_during_a_line_read_repaints_the_half_typed_line():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        t.type("no")
        t.wait_row(17, lambda r: r == PROMPT + "no", "the half-typed line")
        stop_and_resume(t)
        in_livingrm(t)
        t.wait_row(17, lambda r: r == PROMPT + "no", "the prompt and the half-typed line")
        e2e.wait_until(lambda: cursor(t) == (len(PROMPT) + 3, 17), 10, "the cursor after it")
        # The editor's line and the screen agree: Backspace erases the "o".
        t.keys("BSpace")
        t.wait_row(17, lambda r: r == PROMPT + "n", "the o erased")
        t.keys("Enter")
        t.wait_row(8, lambda r: r == DINING_1, "DiningRm after the resume")
        t.type("q")
        t.keys("Enter")
        ended(t, 0)
        assert w.read("Vorlan.cfg") == b"2\r\ndiningrm\r\n"


@camp.case
def ctrl_z_during_a_tune_suspends_and_resumes():
    with e2e.World() as w:
        w.settings(1, "Heaven")
        w.room("Heaven", [" Heaven {FLUTE}", "Clouds"])
        with start(w, scale="1") as t:
            t.wait_row(8, lambda r: r == "Clouds", "the room before its tune")
            stop_and_resume(t)
            t.wait_row(8, lambda r: r == "Clouds", "the room painted again")
            t.keys("C-c")
            ended(t, 130)


@camp.case
@needs_line_editor
def window_size_change_repaints_the_screen():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        t.type("no")
        t.wait_row(17, lambda r: r == PROMPT + "no", "the half-typed line")
        t.keys("-R")  # the pane's screen wiped behind the program's back
        e2e.wait_until(lambda: not any(t.rows()), 10, "an empty pane")
        t.tmux("resize-window", "-t", "main", "-x", "90", "-y", "25")
        in_livingrm(t)
        t.wait_row(17, lambda r: r == PROMPT + "no", "the half-typed line painted again")
        t.keys("BSpace", "Enter")
        t.wait_row(8, lambda r: r == DINING_1, "north to DiningRm")
        t.type("q")
        t.keys("Enter")
        ended(t, 0)
        assert w.read("Vorlan.cfg") == b"2\r\ndiningrm\r\n", w.read("Vorlan.cfg")


@camp.case
@needs_line_editor
def a_window_too_small_says_so_and_the_screen_comes_back_exactly():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        t.type("n")
        t.keys("Enter")
        t.wait_row(8, lambda r: r == DINING_1, "DiningRm on row 8")
        t.type("AB")
        t.wait_row(17, lambda r: r == PROMPT + "AB", "the half-typed line")
        before = t.rows()
        for cols, rows in ((40, 10), (10, 5), (79, 25), (80, 24)):
            t.tmux("resize-window", "-t", "main", "-x", str(cols), "-y", str(rows))
            note = "Vorlan needs a window of 80 by 25."[:cols]

            def said_once():
                # The note on the first row, the line below it (wrapped in a
                # narrow window), nothing else.
                shown = t.rows()[:rows]
                return shown[0] == note and "".join(shown[1:]) == PROMPT + "AB"
            e2e.wait_until(said_once, 10, f"the note alone in {cols}x{rows}")
            t.tmux("resize-window", "-t", "main", "-x", "80", "-y", "25")
            e2e.wait_until(lambda: t.rows() == before, 10, "the screen exactly as it was")
        t.type("C")
        t.wait_row(17, lambda r: r == PROMPT + "ABC", "the line goes on where it was")
        t.keys("C-u")
        t.type("q")
        t.keys("Enter")
        ended(t, 0)


@camp.case
@needs_line_editor
def a_window_too_small_at_start_says_so_and_the_screen_comes_when_it_grows():
    with starter_world() as w, start(w, size=(40, 10)) as t:
        note = "Vorlan needs a window of 80 by 25."
        # Nothing of the first screen is left around the note and the prompt.
        e2e.wait_until(lambda: t.rows()[:10] == [note, PROMPT.rstrip()] + [""] * 8, 10,
                       "the note and the prompt below it")
        t.tmux("resize-window", "-t", "main", "-x", "80", "-y", "25")
        in_livingrm(t)
        t.type("q")
        t.keys("Enter")
        ended(t, 0)


GARDEN = "Roses everywhere"


@camp.case
def a_key_during_a_tune_ends_it_and_starts_the_command():
    with e2e.World() as w:
        w.settings(1, "Heaven")
        w.room("Heaven", [" Heaven {FLUTE}", "Clouds", "", "", "", "Garden"])
        w.room("Garden", ["Garden", GARDEN])
        # The tune lasts 43 seconds at the real pace; the poll below gives
        # up long before it would end by itself.
        wav = w.path("heard.wav")
        with start(w, scale="1", sound="wav:" + wav) as t:
            t.wait_row(8, lambda r: r == "Clouds", "the room before its tune")
            # The tune holds in key mode: a key is not echoed into the room.
            e2e.wait_until(lambda: key_mode(t), 10, "key mode during the tune")
            t.type("n")
            # The key starts the line: the line editor shows it behind the
            # prompt; the terminal's own line reading has it unseen.
            shown = PROMPT + "n" if LINE_EDITOR else PROMPT.rstrip()
            t.wait_row(17, lambda r: r == shown, "the prompt, the tune cut short by the key")
            t.keys("Enter")
            t.wait_row(8, lambda r: r == GARDEN, "north to the Garden")
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\nGarden\r\n", w.read("Vorlan.cfg")
        # The WAV file holds the whole tune all the same: 43 seconds of
        # 8-bit samples at 22050 a second after the 44-byte header.
        assert os.path.getsize(wav) == 44 + 948150, os.path.getsize(wav)


@camp.case
def a_command_typed_during_a_dark_room_ends_its_pauses_and_runs():
    with e2e.World() as w:
        w.settings(1, "Cave")
        words = " ".join(["Shadows"] * 15)  # 60 words: 24 seconds of pauses
        w.room("Cave", ["Cave DARK", words, words, words, words, "Garden"])
        w.room("Garden", ["Garden LIGHT", GARDEN])
        with start(w, scale="1") as t:
            e2e.wait_until(lambda: t.row(12) == " " * 37 + "Shadows", 10, "the first word")
            t.type("n")
            t.keys("Enter")
            t.wait_row(8, lambda r: r == GARDEN, "north to the Garden, the pauses cut short")
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\nGarden\r\n", w.read("Vorlan.cfg")


@camp.case
def dumb_terminal_gets_no_cursor_codes_but_keeps_key_waits():
    for term in ("dumb", ""):
        with starter_world() as w, start(w, term=term) as t:
            # No clearing, no cursor placement: the title line stays above the
            # room, whose text follows the form feed's line and blank lines.
            t.wait_text(PROMPT.rstrip())
            rows = t.rows()
            at = rows.index(LIVINGRM[0])
            assert rows[0].startswith("Vorlan v. 6.3 ") and at > 7, t.screen()
            assert rows[at:at + 4] == LIVINGRM, t.screen()
            t.type("d")
            t.keys("Enter")
            t.wait_text(CANT_GO_1.strip())
            t.type("x")  # one key, no Enter, ends the key wait

            def room_after_message():
                rows = t.rows()
                said = [i for i, r in enumerate(rows) if r == CANT_GO_1]
                return said and LIVINGRM[0] in rows[said[-1]:] and rows[-1] == PROMPT.rstrip()
            e2e.wait_until(room_after_message, 10, "the room and the prompt after the key")
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n"


@camp.case
def typed_non_ascii_is_shown_and_stored_as_code_page_437():
    # Whatever the locale, the line shows the characters the program gets,
    # and LINEITEM stores them as code page 437 bytes; € has no form there.
    for locale in ("C.UTF-8", "C"):
        with starter_world() as w, start(w, env={"LC_ALL": locale}) as t:
            in_livingrm(t)
            t.type("café €")
            # The terminal's own line editing echoes what was typed.
            shown = PROMPT + ("café ?" if LINE_EDITOR else "café €")
            t.wait_row(17, lambda r: r == shown, f"café as typed ({locale})")
            t.keys("C-u")
            t.wait_row(17, lambda r: r == PROMPT.rstrip(), "the line wiped")
            t.type("lineitem")
            t.keys("Enter")
            t.wait_text("Line1 Dark, Light Toggle")
            t.keys("Enter")
            t.wait_text("Line to Modify:")
            t.type("2")
            t.keys("Enter")
            t.wait_text("Line to Modify: 2")
            t.type("Señor Café ½ ░ naïve")
            t.wait_text("Señor Café ½ ░ naïve")
            t.keys("Enter")
            at_prompt(t)
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            line2 = w.read("Livingrm").split(b"\r\n")[1]
            assert line2 == b"Se\xa4or Caf\x82 \xab \xb0 na\x8bve", (locale, line2)


@camp.case
def tab_completes_no_file_names_at_the_prompt():
    with starter_world() as w, start(w) as t:
        in_livingrm(t)
        t.type("Kit")
        t.keys("Tab")
        t.type("!")  # drawn once the Tab has been taken
        t.wait_row(17, lambda r: r == PROMPT + "Kit!" if LINE_EDITOR else True, "Kit! as typed")
        t.keys("C-u")
        t.type("q")
        t.keys("Enter")
        ended(t, 0)


def typed_ahead_case(term):
    def case():
        with starter_world() as w, start(w, term=term) as t:
            at_prompt = (lambda: t.wait_text(PROMPT.rstrip())) if term else (lambda: in_livingrm(t))
            at_prompt()
            t.type("d")
            t.keys("Enter")
            t.wait_text(CANT_GO_1.strip())
            # One burst: the x ends the key wait, "north" is kept for the line.
            t.type("xnorth")
            last = lambda: [r for r in t.rows() if r.startswith(PROMPT.rstrip())][-1]
            e2e.wait_until(lambda: last() == PROMPT + "north", 10, "the kept keys behind the prompt")
            if LINE_EDITOR and not term:
                t.keys("BSpace", "BSpace", "BSpace", "BSpace")  # they are part of the line
                t.wait_row(17, lambda r: r == PROMPT + "n", "the kept keys edited")
            t.keys("Enter")
            t.wait_text(DINING_1)
            t.type("q")
            t.keys("Enter")
            ended(t, 0)
            assert w.read("Vorlan.cfg") == b"2\r\ndiningrm\r\n", w.read("Vorlan.cfg")
    return case


camp.add("keys_typed_ahead_of_the_prompt_are_shown", typed_ahead_case(None))
camp.add("keys_typed_ahead_of_the_prompt_are_shown_on_a_dumb_terminal", typed_ahead_case("dumb"))


def main():
    global VORLAN
    global LINE_EDITOR
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    VORLAN = e2e.program(build_dir)
    LINE_EDITOR = built_with_line_editor(build_dir)
    only = sys.argv[2] if len(sys.argv) > 2 else None
    ran = camp.run(only=only)
    return camp.summary(ran)


if __name__ == "__main__":
    sys.exit(main())
