"""The page in one browser, with what the cases ask of it: its screen, its
keys, its dialogues, its downloads and its storage."""

import time

from .drivers import BOUND
from .worlds import in_its_folder

PROMPT = "NSEWUDHQ ?:"  # rows are read without their trailing blanks


class Page:
    """The page in one browser, with what the cases ask of it."""

    def __init__(self, site, browser):
        self.site = site
        self.b = browser
        self.allowed_errors = []

    def js(self, script, *args):
        return self.b.js(script, *args)

    def until(self, what, cond, bound=BOUND):
        end = time.monotonic() + bound
        while True:
            value = cond()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError("waited %ds for %s; message: %r; screen:\n%s"
                                     % (bound, what, self.message_or_none(), self.text()))
            time.sleep(0.02)

    def message_or_none(self):
        try:
            return self.message()
        except Exception:  # the page is not up
            return None

    def stats(self):
        return self.js("return window.vorlanPage ? vorlanPage.stats : null")

    def screen(self):
        return self.js("return vorlanPage.screen()")

    def text(self):
        try:
            return "\n".join("%2d|%s" % (i + 1, r) for i, r in enumerate(self.screen()))
        except Exception:  # the page is not up
            return "(no screen)"

    def settled(self):
        return self.js("return !!window.vorlanPage && vorlanPage.settled()")

    def wait_settled(self, what="the program to wait for a key"):
        self.until(what, self.settled)

    def clear_worlds(self):
        """Every world this browser kept is removed, and the page's settings."""
        self.b.get(self.site.base + "blank.html")
        self.b.js_async("""
            const done = arguments[0];
            localStorage.clear();
            sessionStorage.clear();
            indexedDB.databases().then((dbs) => Promise.all(dbs.map((db) => new Promise((r) => {
              const q = indexedDB.deleteDatabase(db.name);
              q.onsuccess = q.onerror = q.onblocked = r;
            })))).then(() => done());""")

    def open(self, query="waitscale=0"):
        self.b.get(self.site.base + "index.html" + ("?" + query if query else ""))
        self.wait_settled("the first prompt")

    def type(self, text):
        """Types as keys do; waits until the program waits for more."""
        # Typing ends the program's wait at once, so it is not settled again
        # until it has taken the keys and waits anew.
        self.js("vorlanPage.type(arguments[0])", text)
        self.wait_settled("the program to take the keys")

    def row(self, n):
        return self.screen()[n - 1].rstrip()

    def shows(self, text):
        return any(text in r for r in self.screen())

    def mark(self):
        """Marks the page, so that its replacement can be told from it."""
        self.js("window.vorlanTestOld = true")

    def wait_reloaded(self):
        self.until("the new page's first prompt",
                   lambda: self.js("return !window.vorlanTestOld && !!window.vorlanPage && "
                                   "vorlanPage.settled()"))

    # The page's own dialogues (src/dialog.js): a modal <dialog> named by its
    # title, its text, fields, its actions and Cancel.
    OPEN_DIALOG = "document.querySelector('dialog.page-dialog[open]')"

    def dialog(self):
        """Waits for the page's dialogue: its title and its text."""
        self.until("a dialogue", lambda: self.js("return !!" + self.OPEN_DIALOG))
        return self.js("const d = %s; const t = d.querySelector('[id^=dialog-text]');"
                       "return [d.querySelector('h2').textContent, t ? t.textContent : '']"
                       % self.OPEN_DIALOG)

    def dialog_pending(self):
        return self.js("return !!" + self.OPEN_DIALOG) or self.b.dialog_pending()

    def fill(self, label, text):
        """Types into the dialogue's field of that label (as input events do)."""
        found = self.js("""const d = %s;
            const l = [...d.querySelectorAll('label')].find((x) => x.textContent === arguments[0]);
            if (!l) return false;
            const f = document.getElementById(l.htmlFor);
            f.value = arguments[1];
            f.dispatchEvent(new Event('input', {bubbles: true}));
            return true;""" % self.OPEN_DIALOG, label, text)
        assert found, "no field %r in the dialogue" % label

    def choose(self, button):
        """Clicks the dialogue's button of that name."""
        found = self.js("""const b = [...%s.querySelectorAll('button')]
            .find((x) => x.textContent === arguments[0]);
            if (b) b.click();
            return !!b;""" % self.OPEN_DIALOG, button)
        assert found, "no button %r in the dialogue" % button

    def accept_confirm(self, text=None):
        """Answers the dialogue with its first action (its first field set to
        text when given); its text."""
        title, body = self.dialog()
        if text is not None:
            self.js("%s.querySelector('input').value = arguments[0]" % self.OPEN_DIALOG, text)
        self.js("%s.querySelector('.dialog-actions button').click()" % self.OPEN_DIALOG)
        return body

    def cancel_dialog(self):
        self.dialog()
        self.choose("Cancel")

    def message(self):
        return self.js("const m = document.getElementById('message');"
                       "return m.hidden ? '' : m.textContent")

    def downloads(self):
        return self.js("return vorlanPage.downloads.length")

    def download(self, click, count_before=None):
        """Clicks the control; the bytes of what it downloads."""
        before = self.downloads() if count_before is None else count_before
        self.b.click(click) if isinstance(click, str) else click()
        self.until("the download", lambda: self.downloads() > before)
        return bytes(self.js("return vorlanPage.downloads[arguments[0]].bytes", before))

    def export(self):
        """Clicks Save as .zip; the downloaded zip's files, in its one folder."""
        return in_its_folder(self.download("save-zip"))[1]

    def export_raw(self):
        return self.download("save-zip")

    def open_zip(self, path):
        self.mark()
        self.b.upload("zip-input", path)

    def worlds(self):
        return self.js("return JSON.parse(localStorage.getItem('vorlan worlds') || '[]')")


def show_library(p, count=None):
    p.js("document.querySelector('[data-view=library]').click()")
    if count is not None:
        p.until("the list", lambda: p.js(
            "return document.querySelectorAll('#world-list li').length") == count)


def click(p, label):
    """Clicks the page's control of that accessible name (its label, or its
    text), once it is there: the list of worlds is drawn again a moment
    after a change shows in the title."""
    p.until("a control %r" % label, lambda: p.js("""const b = [...document.querySelectorAll(
        'button')].find((x) => !x.closest('dialog') &&
          (x.getAttribute('aria-label') || x.textContent) === arguments[0]);
        if (b) { b.focus(); b.click(); }
        return !!b;""", label))


def axe(p, what):
    p.js("""if (!window.axe) { const s = document.createElement('script');
            s.src = 'axe.min.js'; document.head.appendChild(s); }""")
    p.until("axe", lambda: p.js("return !!window.axe"))
    found = p.b.js_async("""const done = arguments[0];
        axe.run(document, {runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']})
          .then((r) => done(r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.html).join(' | '))))
          .catch((e) => done(['axe failed: ' + e]));""")
    assert found == [], "%s: %s" % (what, found)


def storage_call(p, body, *args):
    """Runs body (an async function of storage and the arguments) in the page."""
    return p.b.js_async("""const done = arguments[arguments.length - 1];
        const args = [...arguments].slice(0, -1);
        import('./src/storage.js').then((s) => (%s)(s, ...args))
          .then(done, (e) => done('error: ' + e));""" % body, *args)


def stored_times(p):
    """{name: time in ms or None} of the played world's files, as stored."""
    got = storage_call(p, "async (s, id) => (await s.readFiles(id)).map(([k, , t]) => [k, t])",
                       p.js("return vorlanPage.worldId"))
    return {k.encode("latin-1").decode("cp437"): t for k, t in got}


def journal_and_databases(p, world_id):
    keys = p.js("return Object.keys(localStorage).filter((k) => k.startsWith('vorlan journal ' + "
                "arguments[0] + '\\n'))", world_id)
    dbs = p.b.js_async("indexedDB.databases().then((d) => arguments[0](d.map((x) => x.name)))")
    return keys, world_id in dbs
