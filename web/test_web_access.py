#!/usr/bin/python3
"""Browser tests of the page's accessibility: the keyboard's way out of the
terminal, a name for every control, axe-core over both views, a phone's
and a laptop's widths.

Usage: test_web_access.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
       [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]
"""

import sys

from tests.page import PROMPT
from tests.runner import main


def test_keyboard_leaves_the_terminal(p, ctx):
    p.clear_worlds()
    p.open()
    focused = "return document.activeElement.className"
    p.js("document.querySelector('.xterm-helper-textarea').focus()")
    p.b.press("Tab")
    assert "xterm-helper-textarea" in p.js(focused), "Tab alone stays in the terminal"
    p.b.press("Escape", "Tab")
    assert "xterm-helper-textarea" not in p.js(focused), p.js(focused)
    # Back in the terminal, the Esc left behind does not eat the next command.
    p.js("document.querySelector('.xterm-helper-textarea').focus()")
    p.b.press("n", "Enter")
    p.wait_settled()
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    # Every control has a name.
    unnamed = p.js("""return [...document.querySelectorAll('button, input, a')]
        .filter((e) => !e.hidden && e.type !== 'file')
        .filter((e) => !(e.getAttribute('aria-label') || e.textContent.trim() || e.labels?.length))
        .map((e) => e.outerHTML)""")
    assert unnamed == [], unnamed


def test_accessibility_check(p, ctx):
    p.clear_worlds()
    p.open()
    for view in ["play", "library"]:
        p.js("document.querySelector('[data-view=%s]').click()" % view)
        p.b.js("""if (!window.axe) { const s = document.createElement('script');
                  s.src = 'axe.min.js'; document.head.appendChild(s); }""")
        p.until("axe", lambda: p.js("return !!window.axe"))
        found = p.b.js_async("""const done = arguments[0];
            axe.run(document, {runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']})
              .then((r) => done(r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.html).join(' | '))))
              .catch((e) => done(['axe failed: ' + e]));""")
        assert found == [], "%s view: %s" % (view, found)


def test_fits_a_phone_and_a_laptop(p, ctx):
    p.clear_worlds()
    # The screen view, chosen: on a phone the text view is shown unless the
    # player chose the screen (test_text_view.py).
    p.js("localStorage.setItem('vorlan view', 'screen')")
    try:
        for width, height in [(390, 844), (1366, 768)]:
            p.b.size(width, height)
            p.open()
            box = p.js("""const r = document.querySelector('.xterm-screen').getBoundingClientRect();
                          return [r.left, r.right, r.bottom, document.documentElement.clientWidth]""")
            assert box[0] >= 0 and box[1] <= box[3] <= width, (width, box)
            # The prompt's row is on the screen without scrolling sideways.
            assert p.js("return document.getElementById('frame').scrollWidth <= "
                        "document.getElementById('frame').clientWidth"), width
            assert p.row(17) == PROMPT, p.text()
            if width == 390 and ctx["phone_shot"] and p.b.name == "chromium":
                p.b.screenshot(ctx["phone_shot"])
        # A size the player chose is kept.
        p.b.click("larger")
        chosen = p.js("return localStorage.getItem('vorlan font size')")
        assert chosen is not None
        p.b.refresh()
        p.wait_settled()
        assert p.js("return localStorage.getItem('vorlan font size')") == chosen
    finally:
        p.b.size(1040, 800)


CASES = [test_keyboard_leaves_the_terminal, test_accessibility_check, test_fits_a_phone_and_a_laptop]

if __name__ == "__main__":
    sys.exit(main(CASES))
