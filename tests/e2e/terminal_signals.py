"""Terminal cases on signals: Ctrl-C and Ctrl-\ at a key wait or a line
read, a tune cut short or never heard, a signal during a long paste or
while Ctrl-S holds the output, and Ctrl-C leaving each editor dialogue."""

import os
import shlex
import signal
import sys

import e2e
from terminal_common import (LIVINGRM, PROMPT, camp, check_modes, ended, in_livingrm, needs_line_editor,
                             program_pid, start, starter_world, to_key_wait, to_line_read)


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
