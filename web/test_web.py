#!/usr/bin/python3
"""Browser tests of the web edition, the first of the files of cases by area
(web/test.sh runs each): playing in the page: the first screen, walking,
the key waits, the live region, line editing, Ctrl+C, tunes and a dark
room's pauses, the transcript. The site is built with build.sh --test and
served from a copy on 127.0.0.1; each case runs in headless Chromium and
Firefox ESR in a browser with nothing kept (web/tests/).

Usage: test_web.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
       [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]
"""

import sys

from tests.page import PROMPT
from tests.runner import main


def test_first_screen(p, ctx):
    p.clear_worlds()
    p.open()
    rows = p.screen()
    assert rows[7].rstrip() == "You are in a large Room with short brown carpeting", p.text()
    assert rows[10].rstrip() == "rise on the east, a faint light shines from the south.", p.text()
    assert rows[16].rstrip() == PROMPT, p.text()
    assert p.js("return vorlanPage.cursor()") == [13, 17]
    assert all(r.strip() == "" for i, r in enumerate(rows) if i not in (7, 8, 9, 10, 16)), p.text()
    # Beside the screen: the world's name in the heading and the title, the room's file.
    assert p.js("return document.title") == "My world – Vorlan"
    assert p.js("return document.querySelector('h1').textContent") == "VorlanMy world"
    assert p.js("return document.getElementById('room').textContent") == "Livingrm"
    assert p.js("return !!document.querySelector('a[href=\"manual.html\"]')")
    # The command help screen: its frame in code page 437's double lines.
    p.type("h\r")
    rows = p.screen()
    assert any(r.lstrip().startswith("╔═") for r in rows), p.text()
    assert any(r.lstrip().startswith("╚═") for r in rows), p.text()
    if ctx["screenshot"] and p.b.name == "chromium":
        p.b.screenshot(ctx["screenshot"])
    p.type(" ")
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


def test_manual_page(p, ctx):
    p.b.get(p.site.base + "manual.html")
    assert "SYNOPSIS" in p.js("return document.body.textContent")
    assert p.js("return document.title") == "The Vorlan manual"


def test_walk_cant_go_and_key_wait(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    assert p.row(8).startswith("A Chandelier lamp hangs from the ceiling."), p.text()
    assert p.row(17) == PROMPT
    keys = p.stats()["keyReads"]
    p.type("w\r")  # DiningRm has no west exit
    assert p.row(8) == "             You can't go there !", p.text()
    assert p.stats()["keyReads"] == keys + 1, "the message waits for a key"
    p.type("x")  # any key ends the wait and is not typed at the prompt
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    assert p.row(17) == PROMPT, p.text()
    p.type("w\r")
    assert p.row(8) == "             You can't go that way...", p.text()
    p.type("\x1b[A")  # an arrow key is one key at a key wait too
    assert p.row(17) == PROMPT, p.text()
    p.type("s\r")
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


def test_live_region_in_reading_order(p, ctx):
    p.clear_worlds()
    p.open()
    first = p.js("return vorlanPage.announced()")
    # The first visit: the starter world is written, then played.
    assert first[-1].endswith("You are in a large Room with short brown carpeting\n"
                              "The ceiling is flat white, and the room is full of furniture.\n"
                              "A TV is blaring a commercial for cookies. Stairs\n"
                              "rise on the east, a faint light shines from the south.\n" + PROMPT), first
    assert first[-1].count("large Room") == 1, first
    p.type("n\r")
    p.type("w\r")
    said = p.js("return vorlanPage.announced()")[len(first):]
    # The new room once, then the can't-go message; no earlier text again,
    # and the typed line is not read back.
    assert len(said) == 2, said
    assert said[0].startswith("A Chandelier lamp hangs from the ceiling."), said
    assert "large Room" not in said[0] and not said[0].startswith("n"), said
    assert said[1] == "You can't go there !\nPress a key or tap Continue", said
    assert p.js("const a = document.getElementById('announcer');"
                "return a.getAttribute('role') + ' ' + a.getAttribute('aria-live')") == "log polite"
    # A dark room's words come one by one, in order.
    p.type(" ")
    p.clear_worlds()
    p.open("world=castle.zip&waitscale=0")
    before = len(p.js("return vorlanPage.announced()"))
    p.type("n\r")
    said = p.js("return vorlanPage.announced()")[before:]
    assert " ".join(said).split()[:3] == ["Cold", "stone", "walls"], said
    # The editor's questions, each once as it is asked.
    p.type("s\r")
    said = []
    for answer in ["modify\r", "Gate\r"]:
        before = len(p.js("return vorlanPage.announced()"))
        p.type(answer)
        new = p.js("return vorlanPage.announced()")[before:]
        assert len(new) == 1 and new[0], new
        said.append(new[0])
    assert said[0] != said[1] and "Gate" not in said[1], said


def test_line_editing_and_history(p, ctx):
    p.clear_worlds()
    p.open()
    # "sx", Backspace, Left, "n", End, Backspace: the line is "n".
    p.type("sx\x7f\x1b[Dn\x1b[F\x7f")
    assert p.row(17) == PROMPT + " n", p.text()
    p.type("\r")
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    p.type("s\r")
    assert p.row(8).startswith("You are in a large Room"), p.text()
    # Up twice brings back "n", Down once "s", Down again the empty line.
    p.type("\x1b[A\x1b[A")
    assert p.row(17) == PROMPT + " n", p.text()
    p.type("\x1b[B")
    assert p.row(17) == PROMPT + " s", p.text()
    p.type("\x1b[B")
    assert p.row(17) == PROMPT, p.text()
    p.type("\x1b[A\x1b[A\r")
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    # A line longer than the screen is wide wraps, and Backspace takes it back.
    p.type("x" * 75)
    assert p.row(17) == PROMPT + " " + "x" * 68 and p.row(18) == "x" * 7, p.text()
    p.type("\x7f" * 75)
    assert p.row(17) == PROMPT and p.row(18) == "", p.text()
    # A line that runs past the bottom scrolls the screen; editing follows it.
    p.type("y" * 900)
    rows = [r.rstrip() for r in p.screen()]
    at = next(i for i, r in enumerate(rows) if r.startswith(PROMPT))
    assert at == 24 - (12 + 900) // 80, p.text()
    assert "".join(rows[at:])[len(PROMPT) + 1:] == "y" * 900, p.text()
    p.type("\x7f" * 898 + "\x1b[H" + "z")  # Home, then a letter before the rest
    assert p.row(at + 1) == PROMPT + " zyy" and p.row(at + 2) == "", p.text()
    assert p.js("return vorlanPage.cursor()") == [14, at + 1]


def test_ctrl_c_over_a_selection_copies(p, ctx):
    p.clear_worlds()
    p.open()
    p.js("vorlanPage.select(0, 7, 10)")
    assert p.js("return vorlanPage.selection()") == "You are in"
    p.js("document.querySelector('.xterm-helper-textarea').focus()")
    p.b.press("Control+c")
    p.until("the copy", lambda: p.js("return vorlanPage.copied.length") > 0)
    assert p.js("return vorlanPage.copied") == ["You are in"]
    assert p.stats()["runEnds"] == [], p.stats()
    p.type("n\r")
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    # Without a selection Ctrl+C is the terminal's: the run ends with 130.
    p.js("vorlanPage.select(-1)")
    p.js("document.querySelector('.xterm-helper-textarea').focus()")
    p.b.press("Control+c")
    p.until("the run's end", lambda: p.stats()["runEnds"] == [130])


def test_a_key_ends_a_tune(p, ctx):
    p.clear_worlds()
    p.open("world=castle.zip")
    # The key comes while the first note (4 s) is held.
    p.js("vorlanPage.onTimedWait(() => vorlanPage.type('e')); vorlanPage.type('w\\r')")
    p.wait_settled()
    # The first note was cut short and no other started; the key is typed.
    assert p.stats()["tones"] == [196], p.stats()["tones"]
    assert p.stats()["timedWaits"] == 1, p.stats()
    assert p.row(17) == PROMPT + " e", p.text()
    p.type("\r")
    assert p.row(8) == "You stand before the castle gate.", p.text()


def test_a_key_ends_the_dark_rooms_pauses(p, ctx):
    p.clear_worlds()
    p.open("world=castle.zip")
    # The key comes while the first word is held: no other pause follows.
    p.js("vorlanPage.onTimedWait(() => vorlanPage.type('s')); vorlanPage.type('n\\r')")
    p.wait_settled()
    assert p.stats()["timedWaits"] == 1, p.stats()
    rows = p.screen()
    assert rows[20].rstrip() == PROMPT + " s", p.text()
    assert all(r.strip() == "" for i, r in enumerate(rows) if i != 20), p.text()
    p.type("\r")
    assert p.row(8) == "You stand before the castle gate.", p.text()


def test_transcript_download(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    text = p.download("transcript").decode("utf-8")
    assert "You are in a large Room with short brown carpeting" in text, text
    assert PROMPT + " n\n" in text, text
    assert text.index("large Room") < text.index("A Chandelier lamp"), text


CASES = [test_first_screen, test_manual_page, test_walk_cant_go_and_key_wait, test_live_region_in_reading_order, test_line_editing_and_history, test_ctrl_c_over_a_selection_copies, test_a_key_ends_a_tune, test_a_key_ends_the_dark_rooms_pauses, test_transcript_download]

if __name__ == "__main__":
    sys.exit(main(CASES))
