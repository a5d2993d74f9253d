"""Terminal cases on what the screen shows: the room's rows, the help
boxes, key waits that special keys end, and the terminal left normal when
a run ends with an error."""

import e2e
from terminal_common import (BOTTOM, CANT_GO_1, DINING_1, PROMPT, TOP, at_prompt, camp, ended,
                             in_livingrm, start, starter_world)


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
