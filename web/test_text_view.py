#!/usr/bin/python3
"""Browser tests of the text view, the live region, the keyboard's way out of
the terminal and the frames' lines, in headless Chromium and Firefox ESR
through the harness of web/tests/ (the same options).

Usage: test_text_view.py SITE_DIR [--phone-screenshot PNG] [--browsers ...] [-k NAME]
"""

import os
import struct
import sys
import tempfile
import zlib

from tests.page import PROMPT
from tests.runner import main

KEY_WAIT = "Press a key or tap Continue"
FRAME = set(chr(c) for c in range(0x2500, 0x25A0))
ROOM = ["You are in a large Room with short brown carpeting",
        "The ceiling is flat white, and the room is full of furniture.",
        "A TV is blaring a commercial for cookies. Stairs",
        "rise on the east, a faint light shines from the south."]
DINING = "A Chandelier lamp hangs from the ceiling. The room has a"
HELP_FIRST = "Vorlan v. 6.3 - adventures in plain text files"


def choose(p, view):
    """The player's choice of view, kept in the browser."""
    p.js("localStorage.setItem('vorlan view', arguments[0])", view)


def log(p):
    """The text view's paragraphs, the screen's rows in them joined by newlines."""
    return p.js("return [...document.querySelectorAll('#text-log p')].map((e) => [...e.childNodes]"
                ".filter((n) => n.nodeType === 3 && n.data !== ' ').map((n) => n.data).join('\\n'))")


def said(p):
    return p.js("return vorlanPage.announced()")


def shown(p, element_id):
    return p.js("const e = document.getElementById(arguments[0]);"
                "return !!e && !e.hidden && e.getClientRects().length > 0", element_id)


def focused(p):
    e = p.js("const a = document.activeElement; return [a.id, a.className]")
    return e[0] or e[1]


def enter(p, line):
    """A line typed in the text view's field and Enter pressed."""
    p.js("document.getElementById('text-input').focus()")
    if line:
        p.b.press(*line)
    p.b.press("Enter")
    p.wait_settled()


def test_phone_shows_the_text_view(p, ctx):
    p.clear_worlds()
    # Chromium can play a touch screen.
    touch = p.b.name == "chromium"
    try:
        if touch:
            p.b.touch(True)
        p.b.size(390, 844)
        p.open()
        assert shown(p, "text-view") and not shown(p, "frame")
        assert p.js("return document.getElementById('view-switch').textContent") == "Screen view"
        # The first screen's words, without the title line the game clears at once.
        assert log(p) == ["\n".join(ROOM)], log(p)
        # A sentence the game broke at 80 columns flows on.
        flowing = p.js("return document.querySelector('#text-log p').innerText")
        assert flowing == "\n".join(ROOM[:2] + [ROOM[2] + " " + ROOM[3]]), flowing
        assert p.js("return document.getElementById('text-prompt').textContent") == PROMPT
        assert focused(p) == "text-input", focused(p)
        moves = p.js("return [...document.querySelectorAll('#text-moves button')]"
                     ".map((b) => b.textContent)")
        if touch:  # a touch screen has buttons for the common commands
            assert moves == ["N", "S", "E", "W", "U", "D", "LOOK", "TAKE", "H"], moves
            p.js("document.querySelector('#text-moves button').click()")
            p.wait_settled()
        else:
            assert moves == [] and not shown(p, "text-moves"), moves
            enter(p, "n")
        if ctx["phone_shot"] and p.b.name == "chromium":
            p.b.screenshot(ctx["phone_shot"])
        enter(p, "h")
        got = log(p)
        assert got[1] == PROMPT + " n" and got[2].startswith(DINING), got
        assert got[3] == PROMPT + " h", got
        # The help box's words: no frame, no row that held only frame.
        help_lines = got[4].split("\n")
        assert help_lines[0] == HELP_FIRST and "Go Home takes you to livingrm." in help_lines, help_lines
        assert all(line.strip() and not FRAME & set(line) for line in help_lines), help_lines
        sizes = p.js("return [...document.querySelectorAll('#text-log p, #text-continue')]"
                     ".map((e) => parseFloat(getComputedStyle(e).fontSize))")
        assert min(sizes) >= 16, sizes
        assert p.js("return document.documentElement.scrollWidth <= "
                    "document.documentElement.clientWidth"), "the page scrolls sideways"
        p.b.click("text-continue")
        p.wait_settled()
        # The screen view, chosen on the phone, draws the same run.
        p.b.click("view-switch")
        p.until("the screen drawn", lambda: p.js(
            "return document.querySelector('.xterm-rows').children[7].textContent").startswith(DINING))
        width = p.js("return document.querySelector('.xterm-screen').getBoundingClientRect().width")
        assert width > 300, width
        assert p.js("return document.documentElement.scrollWidth <= "
                    "document.documentElement.clientWidth"), "the page scrolls sideways"
        # A laptop's width draws the screen.
        p.b.size(1366, 768)
        p.js("localStorage.removeItem('vorlan view')")
        p.b.refresh()
        p.wait_settled()
        assert shown(p, "frame") and not shown(p, "text-view")
        assert p.js("return document.getElementById('view-switch').textContent") == "Text view"
    finally:
        if touch:
            p.b.touch(False)
        p.b.size(1040, 800)


def test_live_region_speaks_the_text_view(p, ctx):
    p.clear_worlds()
    p.open()  # the screen view: the live region is the same in both
    first = said(p)
    assert first[-1] == "\n".join(ROOM + [PROMPT]), first
    assert not any("Time :" in s or "Start files" in s for s in first), first
    steps = [("n\r", lambda s: s[0].startswith(DINING) and s[0].endswith("\n" + PROMPT)),
             ("h\r", lambda s: s[0].startswith(HELP_FIRST + "\n")
              and s[0].endswith("Go Home takes you to livingrm.\n" + KEY_WAIT)
              and not FRAME & set(s[0])),
             (" ", lambda s: s == []),  # the room again, unchanged: nothing re-read
             ("\r", lambda s: s == []),
             ("w\r", lambda s: s == ["You can't go that way...\n" + KEY_WAIT]),
             ("x", lambda s: s == []),
             ("s\r", lambda s: s == ["\n".join(ROOM + [PROMPT])])]
    for keys, right in steps:
        before = len(said(p))
        p.type(keys)
        new = said(p)[before:]
        assert len(new) <= 1 and right(new), (keys, new)
    # What the text view showed is what was read, less the prompts and key waits.
    spoken = [line for s in said(p) for line in s.split("\n") if line not in (PROMPT, KEY_WAIT)]
    written = [line for s in log(p) if not s.startswith(PROMPT) for line in s.split("\n")]
    assert written[-len(spoken):] == spoken, (written, spoken)


def test_key_wait_continue_and_history(p, ctx):
    p.clear_worlds()
    choose(p, "text")
    p.open()
    enter(p, "n")
    keys = p.stats()["keyReads"]
    enter(p, "w")  # the dining room has no way west
    assert p.js("return document.getElementById('text-wait').textContent.trim()") == \
        KEY_WAIT + " Continue"
    assert shown(p, "text-wait") and not shown(p, "text-form")
    assert focused(p) == "text-continue" and p.stats()["keyReads"] == keys + 1
    p.b.click("text-continue")
    p.wait_settled()
    assert shown(p, "text-form") and not shown(p, "text-wait")
    assert focused(p) == "text-input", focused(p)
    assert p.row(8).startswith(DINING) and p.row(17) == PROMPT, p.text()
    # A key ends the wait (Space on Continue once) and is not typed into the next line.
    for key in ["x", " "]:
        enter(p, "w")
        assert focused(p) == "text-continue"
        p.b.press(key)
        p.wait_settled()
        assert p.row(17) == PROMPT and focused(p) == "text-input", p.text()
        assert p.js("return vorlanPage.cursor()") == [13, 17], (key, p.js("return vorlanPage.cursor()"))
        assert p.js("return document.getElementById('text-input').value") == ""
    # Up and Down bring back the lines sent, a repeated one once, as on the screen.
    enter(p, "s")
    enter(p, "n")
    value = "return document.getElementById('text-input').value"
    for key, want in [("ArrowUp", "n"), ("ArrowUp", "s"), ("ArrowUp", "w"), ("ArrowUp", "n"),
                      ("ArrowUp", "n"), ("ArrowDown", "w"), ("ArrowDown", "s"),
                      ("ArrowDown", "n"), ("ArrowDown", "")]:
        p.b.press(key)
        assert p.js(value) == want, (key, p.js(value))
    p.b.press("ArrowUp", "ArrowUp", "Enter")
    p.wait_settled()
    assert p.row(8) == ROOM[0], p.text()


def test_a_key_skips_tunes_and_pauses_in_the_text_view(p, ctx):
    # West of the gate a tune plays (its first note 4 s), north is a dark
    # room (400 ms a word); the way back is east, and south.
    for way, back, shown_first, check in [
            ("w", "e", "A small chapel; an organ plays.",
             lambda: p.stats()["tones"] == [196]),
            ("n", "s", "Cold", lambda: log(p)[-1] == "Cold\nstone\nwalls\ndrip" and p.js(
                "return document.querySelector('#text-log').lastChild.innerText")
             == "Cold stone walls drip")]:
        p.clear_worlds()
        choose(p, "text")
        p.open("world=castle.zip")
        # A key typed into the field while the first note or word is held.
        p.js("""vorlanPage.onTimedWait(() => {
                  const field = document.getElementById('text-input');
                  field.value += arguments[0];
                  field.dispatchEvent(new KeyboardEvent('keydown', {key: arguments[0], bubbles: true}));
                });""".replace("arguments[0]", repr(back)))
        enter(p, way)
        assert p.stats()["timedWaits"] == 1 and check(), (way, p.stats(), log(p))
        assert shown_first in log(p)[2].split("\n"), log(p)
        # The key stays in the field, as on the screen it stays typed.
        assert p.js("return document.getElementById('text-input').value") == back
        enter(p, "")
        assert p.row(8) == "You stand before the castle gate.", p.text()


def test_keyboard_order(p, ctx):
    p.clear_worlds()
    p.open()
    # The skip link comes first of all that Tab reaches.
    first = p.js("""return [...document.querySelectorAll('a[href], button, input, textarea, [tabindex]')]
        .find((e) => e.tabIndex >= 0).className""")
    assert first == "skip", first
    p.js("document.querySelector('.xterm-helper-textarea').focus()")
    p.b.press("Escape", "Tab")
    assert focused(p) == "view-switch", focused(p)
    p.b.press("Shift+Tab")
    assert "xterm-helper-textarea" in focused(p), focused(p)
    p.b.press("n", "Enter")
    p.wait_settled()
    assert p.row(8).startswith(DINING), p.text()
    # In the text view the skip link leads to its field.
    p.b.click("view-switch")
    p.js("document.querySelector('.skip').click()")
    assert focused(p) == "text-input", focused(p)


def test_switching_views_mid_run(p, ctx):
    p.clear_worlds()
    choose(p, "screen")
    p.open()
    p.type("n\r")
    p.type("s")  # half a line on the screen goes into the field
    p.b.click("view-switch")
    p.wait_settled()
    assert p.js("return document.getElementById('text-input').value") == "s"
    assert p.row(17) == PROMPT, p.text()
    got = log(p)
    assert got[:2] == ["\n".join(ROOM), PROMPT + " n"] and got[2].startswith(DINING), got
    enter(p, "")
    assert p.row(8) == ROOM[0], p.text()
    p.js("document.getElementById('text-input').focus()")
    p.b.press("e")
    p.b.click("view-switch")  # and back onto the screen
    p.wait_settled()
    assert p.row(17) == PROMPT + " e", p.text()
    p.type("\r")
    assert p.js("return document.getElementById('room').textContent") == "Kitchen", p.text()
    assert log(p)[-2] == PROMPT + " e", log(p)
    # The choice is kept.
    p.b.click("view-switch")
    p.b.refresh()
    p.wait_settled()
    assert shown(p, "text-view") and not shown(p, "frame")


def test_text_view_accessibility(p, ctx):
    p.clear_worlds()
    choose(p, "text")
    p.open()
    for keys in ["", "w\r"]:  # at the prompt, and at a key wait
        if keys:
            p.type(keys)
        p.b.js("""if (!window.axe) { const s = document.createElement('script');
                  s.src = 'axe.min.js'; document.head.appendChild(s); }""")
        p.until("axe", lambda: p.js("return !!window.axe"))
        found = p.b.js_async("""const done = arguments[0];
            axe.run(document, {runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']})
              .then((r) => done(r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.html).join(' | '))))
              .catch((e) => done(['axe failed: ' + e]));""")
        assert found == [], (keys, found)


def decode_png(data):
    """(width, rows of brightness 0-255) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), (depth, color)
            px = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * px, [], bytearray(w * px)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a, b, c = (line[i - px] if i >= px else 0), prev[i], (prev[i - px] if i >= px else 0)
            if f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                a = a if pa <= pb and pa <= pc else b if pb <= pc else c
            line[i] = (line[i] + (0, a, b, (a + b) // 2, a)[f]) & 255
        rows.append([sum(line[x * px:x * px + 3]) // 3 for x in range(w)])
        prev = line
    return w, rows


def test_box_lines_join(p, ctx):
    p.clear_worlds()
    choose(p, "screen")
    p.open()
    p.type("h\r")  # the help box: ╔═══╗, ║ down both sides, ╚═══╝
    left, top, cw, ch, scale = p.js("""const r = document.querySelector('.xterm-screen')
        .getBoundingClientRect(); return [r.left, r.top, r.width / 80, r.height / 25,
        devicePixelRatio]""")
    assert p.row(1).startswith("╔═") and p.row(2).startswith("║"), p.text()
    # The screenshot once the renderer has drawn the box, not only parsed it.
    p.until("the box drawn", lambda: p.js(
        "return document.querySelector('.xterm-rows').children[1].textContent.startsWith('║')"))
    p.b.js_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done))")
    shot = os.path.join(tempfile.mkdtemp(prefix="vorlan-shot-"), "box.png")
    p.b.screenshot(shot)
    with open(shot, "rb") as f:
        width, px = decode_png(f.read())
    at = lambda x, y: px[int(y * scale)][int(x * scale)]
    lit = lambda v: v > 96
    # The ║ of column 1: the same pixel columns lit across each row's edge.
    middle = top + 2.5 * ch
    strokes = [x / scale for x in range(int(left * scale), int((left + cw) * scale))
               if lit(px[int(middle * scale)][x])]
    assert len(strokes) >= 2, strokes
    for row in range(2, 14):
        edge = top + row * ch
        for x in strokes:
            above, below = at(x, edge - 0.5 / scale), at(x, edge + 0.5 / scale)
            assert lit(above) and lit(below), (p.b.name, row, x, above, below)
    # The ═ of row 1: the same pixel rows lit across each cell's edge.
    stripes = [y / scale for y in range(int(top * scale), int((top + ch) * scale))
               if lit(px[y][int((left + 10.5 * cw) * scale)])]
    assert len(stripes) >= 2, stripes
    for col in range(2, 40):
        edge = left + col * cw
        for y in stripes:
            assert lit(at(edge - 0.5 / scale, y)) and lit(at(edge + 0.5 / scale, y)), \
                (p.b.name, col, y)


CASES = [test_phone_shows_the_text_view, test_live_region_speaks_the_text_view,
         test_key_wait_continue_and_history, test_a_key_skips_tunes_and_pauses_in_the_text_view,
         test_keyboard_order, test_switching_views_mid_run, test_text_view_accessibility,
         test_box_lines_join]

if __name__ == "__main__":
    sys.exit(main(CASES))
