"""Terminal cases on typing: a dumb terminal, characters outside ASCII,
Tab at the prompt, and keys typed ahead of the prompt."""

import e2e
import terminal_common as tc
from terminal_common import (CANT_GO_1, DINING_1, LIVINGRM, PROMPT, at_prompt, camp, ended, in_livingrm,
                             start, starter_world)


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
            shown = PROMPT + ("café ?" if tc.LINE_EDITOR else "café €")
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
        t.wait_row(17, lambda r: r == PROMPT + "Kit!" if tc.LINE_EDITOR else True, "Kit! as typed")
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
            if tc.LINE_EDITOR and not term:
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
