#!/usr/bin/python3
"""Browser tests of the web edition: the built site in headless Chromium.

Usage: test_web.py SITE_DIR [--vorlan PATH] [--screenshot PNG]

The site is served from a copy on 127.0.0.1 with the fixture worlds beside
it. The terminal's text is read back through the page's test hook
(window.vorlanPage). Prints the figures, then "N passed, N failed".
"""

import argparse
import gzip
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zipfile

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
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


class Site:
    """The site served on 127.0.0.1 from a port the system chose."""

    def __init__(self, folder):
        handler = lambda *a, **k: Quiet(*a, directory=folder, **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.running = True

    def stop(self):
        if self.running:
            self.running = False
            self.server.shutdown()
            self.server.server_close()


class Page:
    def __init__(self, site, downloads):
        self.site = site
        self.downloads = downloads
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
        self.d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.d.set_script_timeout(BOUND)

    def quit(self):
        self.d.quit()

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def until(self, what, cond, bound=BOUND):
        end = time.monotonic() + bound
        while True:
            value = cond()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError("waited %ds for %s; screen:\n%s" % (bound, what, self.text()))
            time.sleep(0.02)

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
        """Every world this browser kept is removed."""
        self.d.get(self.site.base + "blank.txt")
        self.d.execute_async_script("""
            const done = arguments[0];
            indexedDB.databases().then((dbs) => Promise.all(dbs.map((db) => new Promise((r) => {
              const q = indexedDB.deleteDatabase(db.name);
              q.onsuccess = q.onerror = q.onblocked = r;
            })))).then(() => done());""")

    def open(self, query="waitscale=0"):
        self.d.get(self.site.base + "index.html" + ("?" + query if query else ""))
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

    def accept_confirm(self):
        def alert():
            try:
                return self.d.switch_to.alert
            except NoAlertPresentException:
                return None
        self.until("a confirmation", alert).accept()

    def message(self):
        box = self.d.find_element(By.ID, "message")
        return "" if box.get_attribute("hidden") is not None else box.text

    def export(self):
        """Clicks Save as .zip; the downloaded zip's files."""
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.d.find_element(By.ID, "save-zip").click()

        def done():
            # The file may be there before all of it is.
            for name in os.listdir(self.downloads):
                if name.endswith(".zip"):
                    try:
                        with zipfile.ZipFile(os.path.join(self.downloads, name)) as z:
                            return {i.filename: z.read(i) for i in z.infolist()}
                    except (zipfile.BadZipFile, OSError):
                        return None
            return None
        return self.until("the download", done)

    def open_zip(self, path):
        self.mark()
        self.d.find_element(By.ID, "zip-input").send_keys(path)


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
    # The command help screen: its frame in code page 437's double lines.
    p.type("h\r")
    rows = p.screen()
    assert any(r.lstrip().startswith("╔═") for r in rows), p.text()
    assert any(r.lstrip().startswith("╚═") for r in rows), p.text()
    if ctx["screenshot"]:
        p.d.save_screenshot(ctx["screenshot"])
    p.type(" ")
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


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
    p.d.refresh()
    p.wait_settled()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()
    p.type("e\r")
    assert p.row(8) == "A new kitchen, all in steel.", p.text()
    assert p.row(9) == "Second line.", p.text()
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
    p.d.refresh()
    p.wait_settled()
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    files = p.export()
    assert files["Vorlan.cfg"] == b"2\r\ndiningrm\r\n", files["Vorlan.cfg"]
    assert files["Vorlan.log"].startswith(b"New Build on Livingrm.\r\n"), files["Vorlan.log"]
    # A key after the end starts the next run in the same page.
    p.type("q\r")
    p.type(" ")
    assert p.row(8).startswith("A Chandelier lamp"), p.text()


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
    # An imported world comes back out as it went in, every byte of it.
    p.open_zip(ctx["castle_zip"])
    p.accept_confirm()
    p.wait_reloaded()
    assert p.export() == CASTLE


def test_import_zip_and_play(p, ctx):
    p.clear_worlds()
    p.open()
    # A zip made of a folder: the folder's files are the world.
    p.open_zip(ctx["castle_in_folder_zip"])
    p.accept_confirm()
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


def test_folder_import(p, ctx):
    p.clear_worlds()
    p.open()
    p.mark()
    p.d.find_element(By.ID, "folder-input").send_keys(ctx["castle_folder"])
    p.accept_confirm()
    p.wait_reloaded()
    assert p.row(8) == "You stand before the castle gate.", p.text()
    assert p.export() == CASTLE


def test_unreadable_worlds_change_nothing(p, ctx):
    p.clear_worlds()
    p.open()
    p.type("n\r")
    p.type("q\r")
    before = p.export()
    cases = [
        ("not_a_zip", "This file is not a zip file."),
        ("cut_short", "This zip file is damaged"),
        ("bad_checksum", "This zip file is damaged"),
        ("too_large", "larger than 1 MiB"),
        ("no_settings", "it has no Vorlan.cfg"),
    ]
    for case, text in cases:
        p.js("document.getElementById('message').hidden = true")
        p.open_zip(ctx["bad"][case])
        p.until(case + "'s message", lambda: text in p.message())
        try:
            p.d.switch_to.alert.dismiss()
            raise AssertionError(case + " asked to replace the world")
        except NoAlertPresentException:
            pass
    p.d.refresh()
    p.wait_settled()
    assert p.row(8).startswith("A Chandelier lamp"), p.text()
    assert p.export() == before


def test_world_from_the_address(p, ctx):
    p.clear_worlds()
    p.open("world=castle.zip&waitscale=0")
    assert p.row(8) == "You stand before the castle gate.", p.text()
    p.type("take\r")
    p.type("k\r")
    p.type("q\r")
    # The visitor's own world is apart from the published one.
    p.open()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()
    p.open("world=castle.zip&waitscale=0")
    assert p.row(8) == "A damp cellar full of barrels.", p.text()
    p.d.get(p.site.base + "index.html?world=missing.zip")
    p.until("the message", lambda: "could not be fetched (404)" in p.message())
    p.d.get(p.site.base + "index.html?world=not_a_zip.zip")
    p.until("the message", lambda: "not a zip file" in p.message())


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
    p.d.refresh()
    p.wait_settled()
    p.type("e\r")
    assert p.row(8) == "You are in a bright blue room with a white ceiling.", p.text()


def test_one_tab_per_world(p, ctx):
    p.clear_worlds()
    p.open()
    first = p.d.current_window_handle
    p.d.switch_to.new_window("tab")
    p.d.get(p.site.base + "index.html?waitscale=0")
    p.until("the message", lambda: "open in another tab" in p.message())
    assert p.stats()["lineReads"] == 0, "two tabs play one world"
    second = p.d.current_window_handle
    p.d.switch_to.window(first)
    p.d.close()
    p.d.switch_to.window(second)
    p.wait_settled("the second tab's first prompt")
    assert p.message() == ""
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


def test_offline_once_loaded(p, ctx):
    p.clear_worlds()
    p.open()
    p.d.execute_async_script(
        "navigator.serviceWorker.ready.then(() => arguments[0]())")
    p.site.stop()
    p.d.refresh()
    p.wait_settled()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


def figures(p, ctx):
    """Sizes, the time to the first prompt, the cost of one turn."""
    site = ctx["site_dir"]
    print("figures:")
    total = total_gz = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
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
        p.d.refresh()  # a visit with the world already kept
        p.wait_settled()
        first.append(p.stats()["firstPromptMs"])
    print("  first prompt        %.0f ms after the page began loading (best of 3; goal: under 1 s)"
          % min(first))
    turns = 2000
    ms = p.d.execute_async_script("""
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


CASES = [test_first_screen, test_walk_cant_go_and_key_wait, test_line_editing_and_history,
         test_modify_reload_walk_in, test_quit_reload_start_where_quit,
         test_export_is_byte_for_byte, test_import_zip_and_play, test_folder_import,
         test_unreadable_worlds_change_nothing, test_world_from_the_address,
         test_a_key_ends_a_tune, test_a_key_ends_the_dark_rooms_pauses,
         test_a_refused_write_keeps_the_old_file, test_one_tab_per_world]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("site")
    ap.add_argument("--vorlan", help="the terminal program, to compare starter worlds")
    ap.add_argument("--screenshot", help="where to save a screenshot of the page")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="vorlan-web-test-")
    try:
        served = os.path.join(work, "site")
        shutil.copytree(args.site, served)
        with open(os.path.join(served, "blank.txt"), "w") as f:
            f.write("")
        castle = zip_of(CASTLE)
        fixtures = {
            "castle.zip": castle,
            "castle_in_folder.zip": zip_of(CASTLE, "castle/"),
            "not_a_zip.zip": b"Just some text, no zip at all.\r\n" * 10,
            "cut_short.zip": castle[: len(castle) // 2],
            "bad_checksum.zip": corrupted(castle),
            "too_large.zip": zip_of(dict(CASTLE, big=b"x" * ((1 << 20) + 1))),
            "no_settings.zip": zip_of({k: v for k, v in CASTLE.items() if k != "Vorlan.cfg"}),
        }
        for name, data in fixtures.items():
            with open(os.path.join(served, name), "wb") as f:
                f.write(data)
        folder = os.path.join(work, "castle")
        os.mkdir(folder)
        for name, data in CASTLE.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        ctx = {
            "site_dir": args.site,
            "castle_zip": os.path.join(served, "castle.zip"),
            "castle_in_folder_zip": os.path.join(served, "castle_in_folder.zip"),
            "castle_folder": folder,
            "bad": {k: os.path.join(served, k + ".zip") for k in
                    ["not_a_zip", "cut_short", "bad_checksum", "too_large", "no_settings"]},
            "terminal_starter": starter_world_of_terminal(args.vorlan),
            "screenshot": args.screenshot,
        }
        if ctx["terminal_starter"] is None:
            print("note: no terminal program given; the starter world is not compared with its")

        site = Site(served)
        page = Page(site, downloads)
        passed = failed = 0
        try:
            for case in CASES + [test_offline_once_loaded]:  # the last one stops the server
                started = time.monotonic()
                try:
                    case(page, ctx)
                    passed += 1
                    print("ok    %-45s %5.1f s" % (case.__name__, time.monotonic() - started))
                except Exception:
                    failed += 1
                    print("FAIL  %s\n%s" % (case.__name__, traceback.format_exc()))
                if case is CASES[-1]:
                    try:
                        figures(page, ctx)
                    except Exception:
                        failed += 1
                        print("FAIL  figures\n%s" % traceback.format_exc())
        finally:
            page.quit()
            site.stop()
        print("%d passed, %d failed" % (passed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
