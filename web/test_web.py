#!/usr/bin/python3
"""Browser tests of the web edition: the built site in headless Chromium
(selenium) and Firefox ESR (puppeteer-core, firefox_driver.mjs), the same
cases in each.

Usage: test_web.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
                   [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]

The site is served from a copy on 127.0.0.1 with the fixture worlds beside
it. The terminal's text is read back through the page's test hook
(window.vorlanPage). Prints the figures, then "N passed, N failed".
"""

import argparse
import gzip
import http.server
import io
import struct
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import json
import re
import zipfile
import zlib

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By

PROMPT = "NSEWUDHQ ?:"  # rows are read without their trailing blanks
BOUND = 30  # seconds any awaited condition may take before the test fails


def room(*lines):
    """A room file: twelve lines, each ended by CR LF."""
    assert len(lines) == 12
    return b"".join(line + b"\r\n" for line in lines)


# A small world that has what the starter world lacks: TAKE and LOOK that
# lead somewhere, a dark room, a tune, code page 437 frames, a file that is
# no room with every byte value in it.
CASTLE = {
    "Vorlan.cfg": b"1\r\nGate\r\n",
    "Gate": room(b"Gate LIGHT KCellar   *Tower", b"You stand before the castle gate.",
                 b"A key lies in the grass beside an old lamp.", b"", b"",
                 b"Crypt", b"", b"", b"Chapel", b"", b"", b"key lamp"),
    "Cellar": room(b"Cellar", b"A damp cellar full of barrels.", b"", b"", b"",
                   b"", b"", b"", b"", b"Gate", b"", b""),
    "Tower": room(b"Tower", b"\xc9\xcd\xcd\xcd\xcd\xbb The tower top, caf\x82 of the winds.",
                  b"\xc8\xcd\xcd\xcd\xcd\xbc", b"", b"", b"", b"", b"", b"", b"", b"Gate", b""),
    "Crypt": room(b"Crypt DARK", b"Cold stone walls", b"drip", b"", b"", b"", b"Gate",
                  b"", b"", b"", b"", b""),
    "Chapel": room(b"Chapel {FLUTE}", b"A small chapel; an organ plays.", b"", b"", b"",
                   b"", b"", b"Gate", b"", b"", b"", b""),
    "notes.bin": bytes(range(256)) + b"\r\nlast line without an end",
}


def zip_of(files, folder=""):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(folder + name, data)
    return out.getvalue()


def corrupted(data):
    """The zip with one byte of a file's compressed data changed."""
    z = bytearray(data)
    at = z.find(b"PK\x03\x04")
    name_len = int.from_bytes(z[at + 26:at + 28], "little")
    extra_len = int.from_bytes(z[at + 28:at + 30], "little")
    z[at + 30 + name_len + extra_len + 2] ^= 0x55
    return bytes(z)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        # What the browser asked, and the answer: the network's log.
        self.server.requests.append((self.path, int(code) if str(code).isdigit() else 0))


class Site:
    """The site served on 127.0.0.1 from a port the system chose."""

    def __init__(self, folder):
        handler = lambda *a, **k: Quiet(*a, directory=folder, **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.requests = []
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.running = True

    def failed_requests(self):
        return [(path, code) for path, code in self.server.requests if code >= 400]

    def stop(self):
        if self.running:
            self.running = False
            self.server.shutdown()
            self.server.server_close()


class Chromium:
    """Headless Chromium through selenium."""

    name = "chromium"

    def __init__(self, downloads):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--window-size=1040,800",
                    "--user-data-dir=" + tempfile.mkdtemp(prefix="vorlan-chromium-")]:
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.d.set_script_timeout(BOUND)
        self.tabs = [self.d.current_window_handle]

    def quit(self):
        self.d.quit()

    def get(self, url):
        self.d.get(url)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.d.execute_async_script(script, *args)

    def upload(self, element_id, path):
        self.d.find_element(By.ID, element_id).send_keys(path)

    def click(self, element_id):
        self.d.find_element(By.ID, element_id).click()

    def _alert(self):
        try:
            return self.d.switch_to.alert
        except NoAlertPresentException:
            return None

    def dialog(self, accept=True, text=None):
        end = time.monotonic() + BOUND
        while (alert := self._alert()) is None:
            if time.monotonic() > end:
                raise AssertionError("no dialog came")
            time.sleep(0.02)
        message = alert.text
        if text is not None:
            alert.send_keys(text)
        if accept:
            alert.accept()
        else:
            alert.dismiss()
        return message

    def dialog_pending(self):
        return self._alert() is not None

    def new_tab(self):
        self.d.switch_to.new_window("tab")
        self.tabs.append(self.d.current_window_handle)
        return len(self.tabs) - 1

    def tab(self, n):
        self.d.switch_to.window(self.tabs[n])

    def close_tab(self):
        self.d.close()

    def current(self):
        return self.tabs.index(self.d.current_window_handle)

    def refresh(self):
        self.d.refresh()

    def screenshot(self, path):
        self.d.save_screenshot(path)

    def size(self, width, height):
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})

    def press(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        names = {"Escape": Keys.ESCAPE, "Tab": Keys.TAB, "Control": Keys.CONTROL,
                 "Shift": Keys.SHIFT, "Enter": Keys.ENTER, "ArrowUp": Keys.ARROW_UP,
                 "ArrowDown": Keys.ARROW_DOWN}
        for k in keys:
            parts = k.split("+")
            chain = ActionChains(self.d)
            for m in parts[:-1]:
                chain.key_down(names[m])
            chain.send_keys(names.get(parts[-1], parts[-1]))
            for m in reversed(parts[:-1]):
                chain.key_up(names[m])
            chain.perform()

    def errors(self):
        return [e["message"] for e in self.d.get_log("browser") if e["level"] == "SEVERE"]


class Firefox:
    """Headless Firefox ESR through puppeteer-core (web/firefox_driver.mjs)."""

    name = "firefox"

    def __init__(self, downloads):
        here = os.path.dirname(os.path.abspath(__file__))
        self.proc = subprocess.Popen(["node", os.path.join(here, "firefox_driver.mjs"), downloads],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     cwd=here)

    def call(self, op, **args):
        self.proc.stdin.write(json.dumps(dict(args, op=op)) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise AssertionError("the Firefox driver ended")
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError("Firefox: " + answer["error"])
        return answer["value"]

    def quit(self):
        try:
            self.call("quit")
        except AssertionError:
            pass
        self.proc.wait(timeout=60)

    def get(self, url):
        self.call("get", url=url)

    def js(self, script, *args):
        return self.call("js", script=script, args=list(args))

    def js_async(self, script, *args):
        return self.call("jsAsync", script=script, args=list(args))

    def upload(self, element_id, path):
        self.call("upload", id=element_id, paths=[path])

    def click(self, element_id):
        self.call("click", id=element_id)

    def dialog(self, accept=True, text=None):
        return self.call("dialog", accept=accept, text=text)

    def dialog_pending(self):
        return self.call("dialogPending")

    def new_tab(self):
        return self.call("newTab")

    def tab(self, n):
        self.call("tab", n=n)

    def close_tab(self):
        self.call("closeTab")

    def current(self):
        return self.call("current")

    def refresh(self):
        self.call("refresh")

    def screenshot(self, path):
        self.call("screenshot", path=path)

    def size(self, width, height):
        self.call("size", width=width, height=height)

    def press(self, *keys):
        self.call("press", keys=list(keys))

    def errors(self):
        return self.call("errors")


class Page:
    """The page in one browser, with what the cases ask of it."""

    def __init__(self, site, browser):
        self.site = site
        self.b = browser
        self.allowed_errors = []

    def quit(self):
        self.b.quit()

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


def in_its_folder(data):
    """A zip of one folder and its files: (the folder's name, {name: bytes})."""
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        names = [i.filename for i in z.infolist()]
        folders = {n.split("/")[0] for n in names}
        assert len(folders) == 1 and all("/" in n for n in names), names
        folder = folders.pop()
        return folder, {i.filename[len(folder) + 1:]: z.read(i) for i in z.infolist()
                        if not i.is_dir()}


def starter_world_of_terminal(vorlan):
    """The starter world as the terminal program writes it, or None."""
    if not vorlan or not os.access(vorlan, os.X_OK):
        return None
    vorlan = os.path.abspath(vorlan)
    folder = tempfile.mkdtemp(prefix="vorlan-starter-")
    try:
        subprocess.run([vorlan], cwd=folder, input=b"", stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=True)
        files = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
        return files
    finally:
        shutil.rmtree(folder)


def raw_zip(entries, host=0):
    """A zip (stored) with names as the bytes given, no UTF-8 flag, as a
    Windows tool writes one: made on `host` (0, MS-DOS)."""
    out = bytearray()
    central = bytearray()
    for name, data in entries:
        crc = zlib.crc32(data)
        fields = struct.pack("<HHHHHIIIHH", 20, 0, 0, 0, 0x21, crc, len(data), len(data), len(name), 0)
        central += struct.pack("<IBB", 0x02014b50, 20, host) + fields + struct.pack(
            "<HHHII", 0, 0, 0, 0, len(out)) + name
        out += struct.pack("<I", 0x04034b50) + fields + name + data
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                      len(out), 0)
    return bytes(out + central + end)


# A world with a room whose name is not ASCII: "Café" in code page 437.
CAFE = {
    "Vorlan.cfg": b"1\r\nSquare\r\n",
    "Square": room(b"Square", b"A small square.", b"", b"", b"", b"Caf\x82", b"", b"", b"", b"",
                   b"", b""),
    "Caf\x82": room(b"Caf\x82", b"Coffee smells here.", b"", b"", b"", b"", b"Square", b"", b"",
                    b"", b"", b""),
}
CAFE_BYTES = {k.encode("latin-1"): v for k, v in CAFE.items()}


def run_terminal(vorlan, folder, keys):
    """The terminal program in the folder with the keys as its input; its output."""
    env = dict(os.environ, VORLAN_WAIT_SCALE="0", VORLAN_SOUND="off")
    done = subprocess.run([os.path.abspath(vorlan), "-C", folder], input=keys, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.stdout.decode("utf-8", "replace")


# ---- the cases ----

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


def test_modify_reload_walk_in(p, ctx):
    p.clear_worlds()
    p.open()
    answers = ["Kitchen Remade", "kitchen", "A new kitchen, all in steel.", "Second line.", "",
               "", "", "LivingRm", "", "DiningRm", "", "", "spoon"]
    p.type("modify\r" + "".join(a + "\r" for a in answers))
    assert p.shows("Is Room OK ?"), p.text()
    p.type("y\r")
    p.b.refresh()
    p.wait_settled()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()
    p.type("e\r")
    assert p.row(8) == "A new kitchen, all in steel.", p.text()
    assert p.row(9) == "Second line.", p.text()
    assert p.js("return document.getElementById('room').textContent") == "Kitchen"
    files = p.export()
    # "kitchen" found the starter world's "Kitchen": one file, rewritten.
    assert "kitchen" not in files, sorted(files)
    assert files["Kitchen"] == b"".join(
        a.encode() + b"\r\n" for a in answers[:1] + answers[2:]), files["Kitchen"]


def test_quit_reload_start_where_quit(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    p.type("q\r")
    assert p.stats()["runEnds"] == [0]
    assert p.shows("The run has ended. Press a key to play again."), p.text()
    p.b.refresh()
    p.wait_settled()
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    files = p.export()
    assert files["Vorlan.cfg"] == b"2\r\ndiningrm\r\n", files["Vorlan.cfg"]
    assert files["Vorlan.log"].startswith(b"New Build on Livingrm.\r\n"), files["Vorlan.log"]
    # A key after the end starts the next run in the same page.
    p.type("q\r")
    p.type(" ")
    assert p.row(8).startswith("A Chandelier lamp"), p.text()


def test_closed_tab_resumes(p, ctx):
    # What Q saves, for comparison: castle, TAKE k (to the Cellar), Q.
    p.clear_worlds()
    p.open("world=castle.zip&waitscale=0")
    p.type("take\r")
    p.type("k\r")
    p.type("q\r")
    by_q = p.export()
    # The same, and the tab left instead of Q, with IndexedDB never
    # committing what the closing page wrote, or refusing it once the page
    # had promised it: the journal alone carries it.
    for fault in ["vorlanPage.dropCommits(true)", "vorlanPage.failCommits(5)"]:
        p.clear_worlds()
        p.open("world=castle.zip&waitscale=0")
        p.type("take\r")
        p.type("k\r")
        assert p.row(8) == "A damp cellar full of barrels.", p.text()
        p.js(fault)
        p.b.get(p.site.base + "blank.html")
        p.open("world=castle.zip&waitscale=0")
        assert p.row(8) == "A damp cellar full of barrels.", (fault, p.text())
        resumed = p.export()
        assert resumed["Vorlan.cfg"] == by_q["Vorlan.cfg"], (fault, resumed["Vorlan.cfg"])
        assert resumed.get("ITEMLIST") == by_q.get("ITEMLIST"), (fault, resumed.get("ITEMLIST"))
        # The log's entries alike, less the line with the clock's date and time.
        untimed = lambda log: re.sub(rb"(?m)^Vorlan v\..*$", b"", log)
        assert untimed(resumed["Vorlan.log"]) == untimed(by_q["Vorlan.log"]), (fault, resumed["Vorlan.log"])
    # A page left in the middle of a dialogue: nothing of it written, the
    # run saved where the player stood.
    p.type("modify\r")
    p.type("Cellar Remade\r")
    p.b.get(p.site.base + "blank.html")
    p.open("world=castle.zip&waitscale=0")
    assert p.row(8) == "A damp cellar full of barrels.", p.text()
    assert p.export()["Cellar"] == CASTLE["Cellar"]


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


def test_export_is_byte_for_byte(p, ctx):
    p.clear_worlds()
    p.open()
    files = p.export()
    assert sorted(files) == sorted(["Vorlan.cfg", "Vorlan.log", "Livingrm", "Heaven", "Hell",
                                    "DiningRm", "Kitchen"]), sorted(files)
    for name, data in files.items():
        assert b"\r\n" in data and data.count(b"\n") == data.count(b"\r\n"), name
    assert files["Hell"].count(b"\r\n") == 12 and files["Hell"].endswith(b"\r\n" * 8)
    terminal = ctx["terminal_starter"]
    if terminal is not None:
        assert files == terminal, "the page's starter world differs from the terminal's"
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    assert p.export() == CASTLE


def test_two_worlds_side_by_side(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    p.type("q\r")
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    assert p.row(8) == "You stand before the castle gate.", p.text()
    assert p.js("return document.title") == "castle – Vorlan"
    assert [w["name"] for w in p.worlds()] == ["My world", "castle"]
    # The first world is still there, with its progress.
    p.js("document.querySelector('[data-view=library]').click()")
    p.until("the list", lambda: p.js("return document.querySelectorAll('#world-list li').length") == 2)
    p.mark()
    p.js("document.querySelector('[aria-label=\"Play My world\"]').click()")
    p.wait_reloaded()
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    # Rename, then delete after a confirmation; the played world stays.
    p.js("document.querySelector('[data-view=library]').click()")
    p.until("the list", lambda: p.js("return document.querySelectorAll('#world-list li').length") == 2)
    p.js("setTimeout(() => document.querySelector('[aria-label=\"Rename castle\"]').click())")
    p.accept_confirm("Old castle")
    p.until("the new name", lambda: [w["name"] for w in p.worlds()] == ["My world", "Old castle"])
    p.js("setTimeout(() => document.querySelector('[aria-label=\"Delete Old castle\"]').click())")
    p.cancel_dialog()  # not yet
    assert len(p.worlds()) == 2
    p.js("setTimeout(() => document.querySelector('[aria-label=\"Delete Old castle\"]').click())")
    p.accept_confirm()
    p.until("the delete", lambda: [w["name"] for w in p.worlds()] == ["My world"])
    # Start over keeps the old world too.
    p.mark()
    p.js("setTimeout(() => document.getElementById('start-over').click())")
    p.accept_confirm()
    p.wait_reloaded()
    assert p.row(8).startswith("You are in a large Room"), p.text()
    assert [w["name"] for w in p.worlds()] == ["My world", "My world (new start)"]


def test_import_zip_and_play(p, ctx):
    p.clear_worlds()
    p.open()
    # A zip made of a folder: the folder's files are the world, as offered.
    p.open_zip(ctx["fixture"]("castle_in_folder.zip"))
    assert 'found in its folder "castle"' in p.accept_confirm()
    p.wait_reloaded()
    assert p.row(8) == "You stand before the castle gate.", p.text()
    p.type("take\r")
    p.type("k\r")  # TAKE k: the eight characters after the K of the title line
    assert p.row(8) == "A damp cellar full of barrels.", p.text()
    p.type("u\r")
    p.type("look\r")
    p.type("lamp\r")  # LOOK: to the room after the "*"
    assert p.row(8) == "╔════╗ The tower top, café of the winds.", p.text()
    assert p.row(9) == "╚════╝", p.text()
    p.type("d\r")
    p.type("look\r")
    p.type("sword\r")
    assert p.shows("You don't see anything interesting."), p.text()
    p.type(" ")
    p.type("take\r")
    p.type("sword\r")
    assert p.shows("You can't take that."), p.text()
    p.type(" ")
    # A dark room: word by word, then the prompt on row 21 of an empty screen.
    p.type("n\r")
    rows = p.screen()
    assert rows[20].rstrip() == PROMPT, p.text()
    assert all(r.strip() == "" for i, r in enumerate(rows) if i != 20), p.text()
    p.type("s\r")
    assert p.row(8) == "You stand before the castle gate.", p.text()


def test_zips_from_other_systems(p, ctx):
    p.clear_worlds()
    p.open()
    # Windows' own names: code page 437 without the UTF-8 flag; PowerShell's
    # backslashes between folders; macOS's system files, left out and named.
    for fixture, said in [("windows.zip", None), ("powershell.zip", 'found in its folder "cafe"'),
                          ("macos.zip", "Left out, as files of other systems: __MACOSX/._Square, .DS_Store")]:
        p.open_zip(ctx["fixture"](fixture))
        text = p.accept_confirm()
        if said:
            assert said in text, text
        p.wait_reloaded()
        assert p.row(8) == "A small square.", p.text()
        p.type("n\r")
        assert p.row(8) == "Coffee smells here.", p.text()
        assert p.js("return document.getElementById('room').textContent") == "Café"
        data = p.export_raw()
        got = zipfile.ZipFile(io.BytesIO(data))
        top = in_its_folder(data)[0] + "/"
        assert {i.orig_filename[len(top):].encode("cp437") for i in got.infolist()
                if not i.is_dir()} >= set(CAFE_BYTES), fixture
        assert not any(i.flag_bits & 0x800 for i in got.infolist())


def test_cp437_name_round_trips_to_the_terminal(p, ctx):
    if not ctx["vorlan"]:
        raise AssertionError("needs the terminal program (--vorlan)")
    p.clear_worlds()
    p.open()
    p.open_zip(ctx["fixture"]("windows.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    data = p.export_raw()
    work = tempfile.mkdtemp(prefix="vorlan-round-")
    try:
        with open(os.path.join(work, "w.zip"), "wb") as f:
            f.write(data)
        # Debian's unzip keeps the name's bytes.
        by_unzip = os.path.join(work, "unzip")
        subprocess.run(["unzip", "-q", os.path.join(work, "w.zip"), "-d", by_unzip], check=True)
        assert os.listdir(by_unzip) == ["windows"], os.listdir(by_unzip)
        by_unzip = os.path.join(by_unzip, "windows")
        assert set(os.listdir(os.fsencode(by_unzip))) == set(CAFE_BYTES), os.listdir(by_unzip)
        # Python's zipfile reads the name as code page 437 (no UTF-8 flag);
        # written back as those bytes it is the program's name.
        by_python = os.path.join(work, "python")
        os.mkdir(by_python)
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            assert sorted(z.namelist()) == sorted(["windows/", "windows/Café", "windows/Square",
                                                   "windows/Vorlan.cfg"]), z.namelist()
            for info in z.infolist():
                if info.is_dir():
                    continue
                name = info.filename[len("windows/"):].encode("cp437")
                with open(os.path.join(os.fsencode(by_python), name), "wb") as f:
                    f.write(z.read(info))
        for folder in [by_unzip, by_python]:
            out = run_terminal(ctx["vorlan"], folder, b"n\rq\r")
            assert "Coffee smells here." in out, out[-2000:]
    finally:
        shutil.rmtree(work)


def test_unreadable_worlds_change_nothing(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    p.type("q\r")
    before = p.export()
    cases = [
        ("not_a_zip.zip", "This file is not a zip file."),
        ("cut_short.zip", "This zip file is damaged"),
        ("bad_checksum.zip", "This zip file is damaged"),
        ("too_large.zip", "larger than 1 MiB"),
        ("no_settings.zip", "it has no Vorlan.cfg"),
        ("drive.zip", 'The file name "C:\\x" holds \\ or :'),
        ("climb.zip", 'The file name "..\\..\\x" holds \\ or :'),
        ("control.zip", 'The file name "a\\x01b" holds a control character'),
        ("deep.zip", 'there is one in "a/b/"'),
        ("unshown.zip", 'The files "日本" and "中国" both become "??"'),
        ("long_name.zip", 'The file name "%s" is longer than the 255 bytes' % ("r" * 256)),
    ]
    for case, text in cases:
        p.js("document.getElementById('message').hidden = true")
        p.open_zip(ctx["fixture"](case))
        p.until(case + "'s message", lambda: text in p.message())
        assert not p.dialog_pending(), case + " asked to add the world"
    p.b.upload("folder-input", ctx["big_folder"])
    p.until("the big folder's message", lambda: "This world holds more than 64 MiB" in p.message())
    assert not p.dialog_pending()
    assert len(p.worlds()) == 1
    p.b.refresh()
    p.wait_settled()
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    assert p.export() == before


def test_folder_import(p, ctx):
    p.clear_worlds()
    p.open()
    p.mark()
    p.b.upload("folder-input", ctx["castle_folder"])
    p.accept_confirm()
    p.wait_reloaded()
    assert p.row(8) == "You stand before the castle gate.", p.text()
    assert p.export() == CASTLE


def test_world_from_the_address(p, ctx):
    p.clear_worlds()
    p.open("world=castle.zip&waitscale=0")
    assert p.row(8) == "You stand before the castle gate.", p.text()
    assert p.js("return document.title") == "castle.zip – Vorlan"
    p.type("take\r")
    p.type("k\r")
    p.type("q\r")
    # The visitor's own world is apart from the published one.
    p.open()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()
    p.open("world=castle.zip&waitscale=0")
    assert p.row(8) == "A damp cellar full of barrels.", p.text()
    # A broken link says so and leads back to the visitor's own worlds.
    p.allowed_errors.append("missing.zip")
    p.b.get(p.site.base + "index.html?world=missing.zip&waitscale=0")
    p.until("the message", lambda: "could not be fetched (404)" in p.message())
    p.mark()
    p.js("[...document.querySelectorAll('#message a')].find((a) => a.textContent === 'Back to your worlds').click()")
    p.wait_reloaded()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()
    p.b.get(p.site.base + "index.html?world=not_a_zip.zip")
    p.until("the message", lambda: "not a zip file" in p.message())


def test_published_world_updates(p, ctx):
    p.clear_worlds()
    served = ctx["fixture"]("live.zip")
    with open(served, "wb") as f:
        f.write(zip_of(CASTLE))
    os.utime(served, (1000000000, 1000000000))
    p.open("world=live.zip&waitscale=0")
    p.type("take\r")
    p.type("k\r")
    p.type("q\r")
    p.open("world=live.zip&waitscale=0")
    assert p.message() == "", "an unchanged world offers nothing"
    with open(served, "wb") as f:
        f.write(zip_of(dict(CASTLE, Cellar=room(b"Cellar", b"A dry cellar, newly swept.", b"", b"",
                                                 b"", b"", b"", b"", b"", b"Gate", b"", b""))))
    os.utime(served, (1100000000, 1100000000))
    p.open("world=live.zip&waitscale=0")
    p.until("the offer", lambda: "A new version of live.zip has been published" in p.message())
    assert p.row(8) == "A damp cellar full of barrels.", "the visitor's copy plays until taken"
    p.mark()
    p.js("document.querySelector('#message button').click()")
    p.wait_reloaded()
    assert p.row(8) == "You stand before the castle gate.", p.text()
    p.type("take\r")
    p.type("k\r")
    assert p.row(8) == "A dry cellar, newly swept.", p.text()
    assert [w["name"] for w in p.worlds()][-1] == "live.zip (your copy)"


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


def test_a_refused_write_keeps_the_old_file(p, ctx):
    p.clear_worlds()
    p.open()
    p.js("vorlanPage.refuseWrites(101)")  # as a full store answers
    answers = ["Kitchen Remade", "kitchen", "Steel.", "", "", "", "", "", "", "", "", "", ""]
    p.type("modify\r" + "".join(a + "\r" for a in answers) + "y\r")
    assert p.shows("Error in Opening File kitchen"), p.text()
    assert p.stats()["runEnds"] == [4], p.stats()["runEnds"]
    p.js("vorlanPage.refuseWrites(0)")
    p.type(" ")  # the next run
    p.type("e\r")
    assert p.row(8) == "You are in a bright blue room with a white ceiling.", p.text()
    p.b.refresh()
    p.wait_settled()
    p.type("e\r")
    assert p.row(8) == "You are in a bright blue room with a white ceiling.", p.text()


def test_transcript_download(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    text = p.download("transcript").decode("utf-8")
    assert "You are in a large Room with short brown carpeting" in text, text
    assert PROMPT + " n\n" in text, text
    assert text.index("large Room") < text.index("A Chandelier lamp"), text


def test_one_tab_per_world(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    first = p.b.current()
    second = p.b.new_tab()
    p.b.get(p.site.base + "index.html?waitscale=0")
    p.until("the message", lambda: "open in another tab" in p.message())
    assert p.stats()["lineReads"] == 0, "two tabs play one world"
    # Save as .zip works in the waiting tab: the world as the other tab left it.
    assert "Livingrm" in p.export()
    # The waiting tab cannot take the world from under the first: an opened
    # zip becomes a world of its own, and the first world cannot be deleted.
    p.js("document.querySelector('[data-view=library]').click()")
    p.until("the list", lambda: p.js("return document.querySelectorAll('#world-list li').length") == 1)
    assert p.js("return document.querySelector('[aria-label=\"Delete My world\"]').disabled") is True
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    assert p.row(8) == "You stand before the castle gate.", p.text()
    p.b.tab(first)
    p.type("q\r")
    files = p.export()
    assert files["Vorlan.cfg"].endswith(b"diningrm\r\n"), files["Vorlan.cfg"]
    assert "Gate" not in files
    # One world, two tabs: the second plays once the first has closed. A new
    # tab opens the world chosen last (the castle, played in the second tab);
    # Your worlds switches it to the first world, which waits too.
    third = p.b.new_tab()
    p.b.get(p.site.base + "index.html?waitscale=0")
    p.until("the message", lambda: "open in another tab" in p.message())
    assert p.js("return document.title") == "castle – Vorlan"
    p.js("document.querySelector('[data-view=library]').click()")
    p.until("the list", lambda: p.js("return document.querySelectorAll('#world-list li').length") == 2)
    p.mark()
    p.js("document.querySelector('[aria-label=\"Play My world\"]').click()")
    p.until("the new page's message", lambda: p.js("return !window.vorlanTestOld") and
            "open in another tab" in p.message())
    p.b.tab(first)
    p.b.close_tab()
    p.b.tab(third)
    p.wait_settled("the third tab's first prompt")
    assert p.message() == ""
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    p.b.tab(second)
    p.b.close_tab()
    p.b.tab(third)


def test_another_tabs_write_reaches_the_game(p, ctx):
    p.clear_worlds()
    p.open()
    game = p.js("return vorlanPage.worldId")
    game_tab = p.b.current()
    other = p.b.new_tab()
    p.b.get(p.site.base + "blank.html")
    kitchen = room(b"Kitchen", b"Written by another tab.", b"", b"", b"", b"", b"", b"", b"Livingrm",
                   b"", b"", b"")
    code = p.b.js_async("""const [id, data, done] = arguments;
        import('./src/storage.js').then((s) => s.writeFile(id, 'Kitchen', Uint8Array.from(data)))
          .then(done, (e) => done(String(e)));""", game, list(kitchen))
    assert code == 0, code
    p.b.close_tab()
    p.b.tab(game_tab)
    p.type("e\r")
    assert p.row(8) == "Written by another tab.", p.text()
    del other


def test_an_edit_over_another_tabs_write_is_refused(p, ctx):
    p.clear_worlds()
    p.open()
    game = p.js("return vorlanPage.worldId")
    game_tab = p.b.current()
    # LINEITEM shows the room and asks; meanwhile another tab rewrites it.
    p.type("lineitem\r")
    p.type("k")
    p.type("3\r")
    other = room(b"Livingrm", b"Repainted in another tab.", b"", b"", b"", b"", b"", b"Kitchen",
                 b"", b"", b"", b"")
    p.b.new_tab()
    p.b.get(p.site.base + "blank.html")
    code = p.b.js_async("""const [id, data, done] = arguments;
        import('./src/storage.js').then((s) => s.writeFile(id, 'Livingrm', Uint8Array.from(data)))
          .then(done, (e) => done(String(e)));""", game, list(other))
    assert code == 0, code
    p.b.close_tab()
    p.b.tab(game_tab)
    p.type("A line of this tab.\r")
    assert p.shows("File LivingRm was changed by another program since it was read."), p.text()
    p.type(" ")
    # Nothing of the edit written; the room shown as the other tab left it.
    assert p.row(8) == "Repainted in another tab.", p.text()
    assert p.export()["Livingrm"] == other


def test_offline_once_loaded(p, ctx):
    p.clear_worlds()
    p.open()
    p.b.js_async("navigator.serviceWorker.ready.then(() => arguments[0]())")
    p.site.stop()
    p.b.refresh()
    p.wait_settled()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


DINING_WALK = """# North to the dining room and out again.
> N
@DiningRm
A Chandelier lamp hangs
> TAKE
TAKE WHAT ?:
> key
You can't take that.
>
> Q
=0
"""


def tests_panel(p):
    """Opens the Tests view and waits for its first run."""
    p.js("document.querySelector('nav [data-view=\"tests\"]').click()")
    p.until("the Tests panel's first run",
            lambda: p.js("return !!window.vorlanTests && vorlanTests.ready && vorlanTests.runs > 0"))


def tests_run(p, click):
    """Clicks a control of the panel; the verdicts it then lists."""
    shown = p.js("return vorlanTests.shown")
    p.js(click)
    try:
        p.until("the verdicts", lambda: p.js("return vorlanTests.shown") > shown)
    except AssertionError:
        raise AssertionError("no verdicts: %r, %r" % (p.js("return vorlanTests.error"), p.js(
            "return document.getElementById('tests').textContent")))
    return p.js("return vorlanTests.last")


def world_files(p):
    return p.b.js_async("""
        const done = arguments[0];
        import('./src/page.js').then((m) => m.world.files()).then((files) =>
          done(files.map(([k, v]) => [k, Array.from(v)])));""")


def write_file(p, key, data):
    assert p.b.js_async("""
        const [key, bytes, done] = arguments;
        import('./src/page.js').then((m) => m.world.write(key, Uint8Array.from(bytes))).then(done);
        """, key, list(data)) == 0


def test_tests_panel_runs_fails_and_blesses(p, ctx):
    p.clear_worlds()
    p.open()
    tests_panel(p)
    assert "no walkthrough yet" in p.js("return document.getElementById('tests-summary').textContent")
    # A walkthrough written in the panel's form, saved under Tests/, passes.
    p.js("document.getElementById('tests-new').click()")
    p.until("the form", lambda: p.js("return !!document.getElementById('tests-form')"))
    answer = tests_run(p, """
        document.getElementById('tests-name').value = 'dining';
        document.getElementById('tests-text').value = arguments[0];
        document.getElementById('tests-form').requestSubmit();""".replace(
        "arguments[0]", json.dumps(DINING_WALK)))
    assert [(r["name"], r["verdict"]) for r in answer["results"]] == [("dining", "ok")], answer
    assert p.js("return document.getElementById('tests-summary').textContent") == "1 passed, 0 failed"
    files = dict(world_files(p))
    assert bytes(files["Tests/dining.walk"]) == DINING_WALK.encode()

    # Bless stores the transcript beside it; a changed room that no check
    # looks at then fails at the input that shows it, with its screen.
    p.js("document.querySelector('#tests-list button').click()")
    answer = tests_run(p, "document.getElementById('tests-bless').click()")
    assert answer["results"][0]["verdict"] == "ok", answer
    expected = bytes(dict(world_files(p))["Tests/dining.expected"]).decode()
    assert "\n> N\n" in expected and "A Chandelier lamp hangs" in expected, expected
    # The save runs the tests by itself.
    room_bytes = bytes(dict(world_files(p))["DiningRm"])
    shown = p.js("return vorlanTests.shown")
    write_file(p, "DiningRm", room_bytes.replace(b"plaid tablecloth", b"red tablecloth"))
    p.until("the tests to run after the save", lambda: p.js("return vorlanTests.shown") > shown)
    answer = p.js("return vorlanTests.last")
    r = answer["results"][0]
    assert r["verdict"] == "failed" and r["difference"]["line"] == 2, answer
    assert r["difference"]["input"] == "N", answer
    detail = p.js("return document.getElementById('tests-detail').textContent")
    assert "line 2: > N" in detail, detail
    assert "+ rectangular table, with a red tablecloth" in detail, detail
    screen = p.js("return document.querySelector('.tests-screen').textContent")
    assert "rectangular table, with a red tablecloth" in screen, screen
    answer = tests_run(p, "document.getElementById('tests-bless').click()")
    assert answer["results"][0]["verdict"] == "ok", answer

    # A check that fails, and the same files in the terminal's vorlan-test:
    # the same verdict, at the same line.
    write_file(p, "Tests/dining.walk", DINING_WALK.replace("Chandelier", "brass").encode())
    answer = tests_run(p, "document.getElementById('tests-run').click()")
    f = answer["results"][0]["failure"]
    assert (f["line"], f["input"], f["checkLine"], f["why"]) == (2, "N", 4, "not in the output"), f
    detail = p.js("return document.getElementById('tests-detail').textContent")
    assert 'line 4: "A brass lamp hangs": not in the output' in detail, detail
    tester = ctx["vorlan"] and os.path.join(os.path.dirname(ctx["vorlan"]), "vorlan-test")
    if tester and os.access(tester, os.X_OK):
        folder = tempfile.mkdtemp(prefix="vorlan-panel-")
        try:
            os.mkdir(os.path.join(folder, "Tests"))
            for key, data in world_files(p):
                with open(os.path.join(folder, key), "wb") as out:
                    out.write(bytes(data))
            done = subprocess.run([tester, folder], stdout=subprocess.PIPE, timeout=60)
            out = done.stdout.decode()
            assert done.returncode == 1, out
            assert out.startswith("FAILED dining\n  line 2: > N\n"
                                  "  line 4: \"A brass lamp hangs\": not in the output\n"), out
        finally:
            shutil.rmtree(folder)


def figures(p, ctx):
    """Sizes, the time to the first prompt, the cost of one turn."""
    site = ctx["site_dir"]
    print("figures:")
    total = total_gz = 0
    for folder, _, names in os.walk(site):
        for name in sorted(names):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            gz = len(gzip.compress(data, 9))
            total += len(data)
            total_gz += gz
            if name.startswith("vorlan_core"):
                print("  %-18s %8d bytes, %7d gzipped" % (name, len(data), gz))
    print("  %-18s %8d bytes, %7d gzipped (goal: under 1 MB gzipped)" % ("whole site", total, total_gz))
    first = []
    for _ in range(3):
        p.clear_worlds()
        p.open()
        p.b.refresh()  # a visit with the world already kept
        p.wait_settled()
        first.append(p.stats()["firstPromptMs"])
    print("  first prompt        %.0f ms after the page began loading (best of 3; goal: under 1 s)"
          % min(first))
    turns = 2000
    ms = p.b.js_async("""
        const [turns, done] = arguments;
        const start = performance.now();
        const reads = vorlanPage.stats.lineReads;
        vorlanPage.type('n\\rs\\r'.repeat(turns / 2));
        (function check() {
          if (vorlanPage.stats.lineReads >= reads + turns && vorlanPage.settled())
            done(performance.now() - start);
          else
            setTimeout(check, 1);
        })();""", turns)
    print("  one turn            %.3f ms (%d scripted turns, screen drawn; goal: under 1 ms)"
          % (ms / turns, turns))
    # The Tests panel: 100 walkthroughs of 1,000 inputs over the starter
    # world, as bench/run.py plays them in the terminal.
    cycle = ["> N", "A Chandelier lamp hangs", "@DiningRm", "> TAKE", "TAKE WHAT ?: ", "> key",
             "You can't take that.", ">", "> READ", ">", "> E", "@Kitchen", "> S",
             "!You can't go", "> LOOK", "> computer", "@Livingrm"]
    walk = ("\n".join(cycle * 100) + "\n").encode()
    for i in range(100):
        write_file(p, "Tests/w%03d.walk" % i, walk)
    tests_panel(p)
    answer = tests_run(p, "document.getElementById('tests-run').click()")
    assert answer["passed"] == 100, answer["passed"]
    print("  Tests panel         %.0f ms for 100 walkthroughs of 1,000 inputs (goal: under 3 s)"
          % p.js("return vorlanTests.ms"))
    import test_library
    test_library.figures(p, ctx)
    return total_gz, min(first), ms / turns


CASES = [test_first_screen, test_manual_page, test_walk_cant_go_and_key_wait,
         test_live_region_in_reading_order, test_line_editing_and_history,
         test_modify_reload_walk_in, test_quit_reload_start_where_quit, test_closed_tab_resumes,
         test_ctrl_c_over_a_selection_copies, test_keyboard_leaves_the_terminal,
         test_accessibility_check, test_fits_a_phone_and_a_laptop, test_export_is_byte_for_byte,
         test_two_worlds_side_by_side, test_import_zip_and_play, test_zips_from_other_systems,
         test_cp437_name_round_trips_to_the_terminal, test_unreadable_worlds_change_nothing,
         test_folder_import, test_world_from_the_address, test_published_world_updates,
         test_a_key_ends_a_tune, test_a_key_ends_the_dark_rooms_pauses,
         test_a_refused_write_keeps_the_old_file, test_transcript_download,
         test_one_tab_per_world, test_another_tabs_write_reaches_the_game,
         test_an_edit_over_another_tabs_write_is_refused,
         test_tests_panel_runs_fails_and_blesses]


def fixtures():
    castle = zip_of(CASTLE)
    cafe = list(CAFE_BYTES.items())
    return {
        "castle.zip": castle,
        "castle_in_folder.zip": zip_of(CASTLE, "castle/"),
        "not_a_zip.zip": b"Just some text, no zip at all.\r\n" * 10,
        "cut_short.zip": castle[: len(castle) // 2],
        "bad_checksum.zip": corrupted(castle),
        "too_large.zip": zip_of(dict(CASTLE, big=b"x" * ((1 << 20) + 1))),
        "no_settings.zip": zip_of({k: v for k, v in CASTLE.items() if k != "Vorlan.cfg"}),
        "windows.zip": raw_zip(cafe),
        "powershell.zip": raw_zip([(b"cafe\\" + k, v) for k, v in cafe]),
        "macos.zip": raw_zip([(b"__MACOSX/._Square", b"\0\5\26\7")] + cafe + [(b".DS_Store", b"\0\0\0\1Bud1")],
                             host=3),
        "drive.zip": raw_zip([(k.encode("latin-1"), v) for k, v in CASTLE.items()] + [(b"C:\\x", b"")], host=3),
        "climb.zip": raw_zip([(k.encode("latin-1"), v) for k, v in CASTLE.items()] + [(b"..\\..\\x", b"")],
                             host=3),
        "control.zip": raw_zip([(k.encode("latin-1"), v) for k, v in CASTLE.items()] + [(b"a\x01b", b"")],
                               host=3),
        "deep.zip": zip_of(CASTLE, "a/b/"),
        # UTF-8 names (zipfile sets the flag) without a code page 437 form.
        "unshown.zip": zip_of(dict(CASTLE, **{"日本": b"", "中国": b""})),
        "long_name.zip": zip_of(dict(CASTLE, **{"r" * 256: b""})),
    }


def run_cases(browser, site, ctx, cases, offline=True):
    page = Page(site, browser)
    passed = failed = 0
    try:
        for case in cases:
            started = time.monotonic()
            page.allowed_errors = []
            try:
                case(page, ctx)
                errors = [e for e in browser.errors()
                          if not any(a in e for a in page.allowed_errors)]
                assert errors == [], "the browser's log has errors: %s" % errors
                passed += 1
                print("ok    %-9s %-45s %5.1f s" % (browser.name, case.__name__,
                                                    time.monotonic() - started), flush=True)
            except Exception:
                failed += 1
                print("FAIL  %s %s\n%s" % (browser.name, case.__name__, traceback.format_exc()),
                      flush=True)
            if case is cases[-1] and browser.name == "chromium" and ctx["figures"]:
                try:
                    figures(page, ctx)
                except Exception:
                    failed += 1
                    print("FAIL  figures\n%s" % traceback.format_exc())
        # The last case stops the server: the site offline.
        try:
            if not offline:
                return passed, failed
            test_offline_once_loaded(page, ctx)
            errors = browser.errors()
            assert errors == [], "the browser's log has errors: %s" % errors
            passed += 1
            print("ok    %-9s test_offline_once_loaded" % browser.name)
        except Exception:
            failed += 1
            print("FAIL  %s test_offline_once_loaded\n%s" % (browser.name, traceback.format_exc()))
    finally:
        page.quit()
    return passed, failed


def main(all_cases=None):
    """Runs all_cases (another file's, without the figures and the offline
    case), or this file's."""
    ap = argparse.ArgumentParser()
    ap.add_argument("site", help="a site built with build.sh --test")
    ap.add_argument("--player-site", help="the site players get, for its sizes")
    ap.add_argument("--vorlan", help="the terminal program, to compare starter worlds and play exports")
    ap.add_argument("--screenshot", help="where to save a screenshot of the page")
    ap.add_argument("--phone-screenshot", help="where to save one at phone size")
    ap.add_argument("--browsers", default="chromium,firefox")
    ap.add_argument("-k", help="only the cases whose names hold this")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="vorlan-web-test-")
    try:
        served = os.path.join(work, "site")
        shutil.copytree(args.site, served)
        # A page of the site's origin to reach its storage from; it names an
        # icon, as the site's pages do, so that the browser asks for none.
        with open(os.path.join(served, "blank.html"), "w") as f:
            f.write('<!doctype html>\n<title>blank</title>\n<link rel="icon" href="data:,">\n')
        here = os.path.dirname(os.path.abspath(__file__))
        shutil.copy(os.path.join(here, "node_modules/axe-core/axe.min.js"), served)
        import test_library  # the cases of Your worlds, in a file of their own
        for name, data in {**fixtures(), **test_library.fixtures()}.items():
            with open(os.path.join(served, name), "wb") as f:
                f.write(data)
        folder = os.path.join(work, "castle")
        os.mkdir(folder)
        for name, data in CASTLE.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        # 71 files of 1 MiB (sparse, so that they cost no disk): over 64 MiB.
        big = os.path.join(work, "big")
        os.mkdir(big)
        with open(os.path.join(big, "Vorlan.cfg"), "wb") as f:
            f.write(CASTLE["Vorlan.cfg"])
        for i in range(71):
            with open(os.path.join(big, "room%02d" % i), "wb") as f:
                f.truncate(1 << 20)
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        ctx = {
            "site_dir": args.player_site or args.site,
            "fixture": lambda name: os.path.join(served, name),
            "castle_folder": folder,
            "big_folder": big,
            "vorlan": args.vorlan,
            "terminal_starter": starter_world_of_terminal(args.vorlan),
            "screenshot": args.screenshot,
            "phone_shot": args.phone_screenshot,
            "figures": not args.k and all_cases is None,
        }
        if ctx["terminal_starter"] is None:
            print("note: no terminal program given; the starter world is not compared with its")
        cases = [c for c in all_cases or CASES if not args.k or args.k in c.__name__]
        passed = failed = 0
        for name in args.browsers.split(","):
            site = Site(served)
            try:
                browser = (Chromium if name == "chromium" else Firefox)(downloads)
                p, f = run_cases(browser, site, ctx, cases, offline=all_cases is None)
            finally:
                site.stop()
            passed += p
            failed += f
        print("%d passed, %d failed" % (passed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    # The cases of Your worlds, in a file of their own, run with these.
    import test_library
    CASES += test_library.CASES

if __name__ == "__main__":
    sys.exit(main())
