"""Terminal cases on a run that goes on where it was: Ctrl-Z and fg, the
window resized or too small, and a key or a command that cuts a tune or a
dark room's pauses short."""

import os

import e2e
import terminal_common as tc
from terminal_common import (CANT_GO_1, DINING_1, PROMPT, camp, cursor, ended, in_livingrm, key_mode,
                             needs_line_editor, start, starter_world, stop_and_resume, to_key_wait)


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
            shown = PROMPT + "n" if tc.LINE_EDITOR else PROMPT.rstrip()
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
