#!/usr/bin/python3
"""Browser cases of Your worlds (src/library.js, storage.js, zip.js): world
ids, the list of worlds, zip sizes, the site's requests, New empty world,
the page's dialogues.

Usage: test_library.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
       [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]
"""

import os
import shutil
import sys
import tempfile

from tests.page import PROMPT, axe, click, journal_and_databases, show_library, storage_call
from tests.runner import main
from tests.worlds import CASTLE, room, run_terminal


def test_a_deleted_worlds_last_save_reaches_no_other(p, ctx):
    p.clear_worlds()
    p.open()
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    castle = p.js("return vorlanPage.worldId")
    p.type("take\r")
    p.type("k\r")
    assert p.row(8) == "A damp cellar full of barrels.", p.text()
    # Delete the world this tab plays: the page goes to another, and the
    # run's last save (as Q, while the page goes) is written nowhere.
    show_library(p, 2)
    p.mark()
    click(p, "Delete castle")
    assert p.dialog()[0] == "Delete world"
    p.choose("Delete")
    p.wait_reloaded()
    assert p.row(8).startswith("You are in a large Room"), p.text()
    assert journal_and_databases(p, castle) == ([], False), castle
    # The castle again: a world of its own, from the gate.
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    assert p.js("return vorlanPage.worldId") != castle
    assert p.row(8) == "You stand before the castle gate.", p.text()
    assert p.export() == CASTLE
    # A save that comes after the delete, in the page that deleted the world
    # (its run saving as the page goes): written nowhere.
    again = p.js("return vorlanPage.worldId")
    code = storage_call(p, """async (s, id) => {
        await s.deleteWorld(id);
        return s.writeFile(id, 'Vorlan.cfg', new TextEncoder().encode('2\\r\\nCellar\\r\\n'));
      }""", again)
    assert code == 0, code
    assert journal_and_databases(p, again) == ([], False), again
    assert p.js("return localStorage.getItem('vorlan times ' + arguments[0])", again) is None
    # Two tabs that add a world from the same list at the same moment: the
    # list as both read it is put back between the two adds.
    ids = storage_call(p, """async (s) => {
        const before = localStorage.getItem('vorlan worlds');
        const a = s.addWorld({name: 'A'});
        localStorage.setItem('vorlan worlds', before);
        return [a, s.addWorld({name: 'B'})];
      }""")
    assert len(set(ids)) == 2 and castle not in ids, ids


def test_a_bad_entry_in_the_list_of_worlds(p, ctx):
    for stored, said in [
        ('[null,{"id":"vorlan","name":"My world"},7,{"id":"vorlan","name":"twice"},{"name":"x"}]',
         "4 entries of the list of your worlds could not be read and were left out"),
        ('{"id":', "One entry of the list of your worlds could not be read and was left out"),
    ]:
        p.clear_worlds()
        p.js("localStorage.setItem('vorlan worlds', arguments[0])", stored)
        p.open()
        assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()
        assert said in p.message(), p.message()
        show_library(p, 1)
        assert p.js("return document.querySelector('#world-list li .world-title').textContent") \
            == "My world (playing here)"
        # Reported once; what was left out is kept.
        p.b.refresh()
        p.wait_settled()
        assert p.message() == "", p.message()
        assert p.js("return localStorage.getItem('vorlan worlds unreadable')") is not None
    # One that comes while the page runs (another tab's) shows when the list does.
    p.js("const l = JSON.parse(localStorage.getItem('vorlan worlds')); l.unshift(null);"
         "localStorage.setItem('vorlan worlds', JSON.stringify(l))")
    show_library(p, 1)
    p.until("the report", lambda: "One entry of the list of your worlds could not be read"
            in p.message())


def test_a_zip_whose_sizes_lie_is_refused(p, ctx):
    p.clear_worlds()
    p.open()
    before = p.export()
    for fixture, said in [
        ("lies_small.zip", "This zip file is damaged (a file inflates to more than its stated size)"),
        ("lies_at_the_limit.zip",
         "This zip file is damaged (a file inflates to more than its stated size)"),
        ("lies_large.zip", "This zip file is damaged (a checksum is wrong)"),
    ]:
        p.js("document.getElementById('message').hidden = true")
        p.open_zip(ctx["fixture"](fixture))
        p.until(fixture + "'s message", lambda: said in p.message())
        assert not p.dialog_pending(), fixture + " was offered"
        # As a published world too.
        p.b.get(p.site.base + "index.html?waitscale=0&world=" + fixture)
        p.until(fixture + "'s message as a published world", lambda: said in p.message())
        p.open()
    assert len(p.worlds()) == 1
    assert p.b.js_async("indexedDB.databases().then((d) => arguments[0](d.map((x) => x.name)))") \
        == ["vorlan"]
    after = p.export()
    assert "Cellar" not in after and after["Livingrm"] == before["Livingrm"], sorted(after)


def test_no_request_fails_on_any_page(p, ctx):
    pages = sorted(os.path.relpath(os.path.join(d, n), ctx["site_dir"])
                   for d, _, names in os.walk(ctx["site_dir"]) for n in names
                   if n.endswith(".html"))
    assert "index.html" in pages and "manual.html" in pages, pages
    p.clear_worlds()
    for page in pages + ["index.html?world=castle.zip"]:
        p.site.server.requests.clear()
        p.b.get(p.site.base + page)
        if page.startswith("index.html"):
            p.wait_settled()
        p.until("the page's load", lambda: p.js("return document.readyState") == "complete")
        # Without a link to an icon the browser asks for /favicon.ico, which
        # the site has not; the page's own link must name one it has.
        icons = p.js("return [...document.querySelectorAll('link[rel~=icon]')].map((l) => l.href)")
        assert icons, page + " names no icon"
        for icon in icons:
            assert icon.startswith("data:") or p.js(
                "return fetch(arguments[0]).then((r) => r.ok)", icon), (page, icon)
        assert p.site.failed_requests() == [], (page, p.site.failed_requests())
        assert p.b.errors() == [], page


def test_new_empty_world(p, ctx):
    p.clear_worlds()
    p.open()
    show_library(p, 1)
    click(p, "New empty world")
    assert p.dialog()[0] == "New empty world"
    axe(p, "New empty world")
    # Esc cancels: nothing made.
    p.b.press("Escape")
    p.until("the dialogue to close", lambda: not p.dialog_pending())
    assert len(p.worlds()) == 1
    click(p, "New empty world")
    p.dialog()
    p.fill("World name", "Seaside")
    # The game's rules for a room's name, each refusal shown beside the field.
    for typed, said in [
        ("", "A room needs a name."),
        ("   ", "A room needs a name."),
        ("vorlan.CFG", "vorlan.CFG is the name of one of the program's own files."),
        ("Itemlist", "Itemlist is the name of one of the program's own files."),
        ("Lighthouse", "A room's name has at most 8 characters (the title line's markers "
                       "name 8); Lighthouse has 10."),
        ("a/b", "A room's name cannot hold \"/\" or control characters."),
        ("..", ".. cannot name a file."),
        ("C:x", 'The name "C:x" holds \\ or :'),
        ("日本", 'A room\'s name cannot hold "日", which code page 437 (the names Vorlan keeps) '
                 'lacks.'),
    ]:
        p.fill("First room", typed)
        p.choose("Make the world")
        p.until("the refusal of %r" % typed, lambda: said in p.js(
            "return document.querySelector('dialog[open] .dialog-error:not(:empty)')?.textContent "
            "|| ''"))
        assert p.dialog_pending()
    axe(p, "New empty world, a name refused")
    assert len(p.worlds()) == 1
    p.mark()
    p.fill("First room", "Shore  ")
    p.choose("Make the world")
    p.wait_reloaded()
    assert [w["name"] for w in p.worlds()] == ["My world", "Seaside"]
    assert p.js("return document.getElementById('room').textContent") == "Shore"
    assert p.shows(PROMPT), p.text()
    # One room, its settings, no starter rooms.
    shore = room(b"Shore", *[b""] * 11)
    assert p.export() == {"Vorlan.cfg": b"1\r\nShore\r\n", "Shore": shore}
    p.type("q\r")
    files = p.export()
    assert files["Vorlan.cfg"] == b"2\r\nShore\r\n", files["Vorlan.cfg"]
    assert files["Shore"] == shore and "Livingrm" not in files, sorted(files)
    if ctx["vorlan"]:
        the_terminal_plays_it(ctx, files)


def the_terminal_plays_it(ctx, files):
    """The new world's files as a folder: the terminal program plays it as it is."""
    work = tempfile.mkdtemp(prefix="vorlan-empty-")
    try:
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        out = run_terminal(ctx["vorlan"], work, b"q\r")
        assert "Start files created" not in out, out[-2000:]
        with open(os.path.join(work, "Vorlan.cfg"), "rb") as f:
            assert f.read() == b"3\r\nShore\r\n"
    finally:
        shutil.rmtree(work)


def test_the_pages_own_dialogues(p, ctx):
    p.clear_worlds()
    p.open()
    # The browser's own boxes are never used: each is recorded here.
    native = "window.vorlanNative = []; for (const f of ['alert', 'confirm', 'prompt']) " \
             "window[f] = (...a) => { vorlanNative.push(f); return null; };"
    p.js(native)
    show_library(p, 1)
    # Rename: a dialogue named by its title, focus in it, Esc cancels.
    click(p, "Rename My world")
    assert p.dialog() == ["Rename world", 'The new name of "My world":']
    assert p.js("const d = %s; return d.getAttribute('aria-labelledby') && "
                "document.getElementById(d.getAttribute('aria-labelledby')).textContent"
                % p.OPEN_DIALOG) == "Rename world"
    assert p.js("return %s.contains(document.activeElement)" % p.OPEN_DIALOG)
    assert p.js("return document.activeElement.value") == "My world"
    axe(p, "Rename world")
    p.b.press("Escape")
    p.until("the dialogue to close", lambda: not p.dialog_pending())
    assert p.js("return document.activeElement.getAttribute('aria-label')") == "Rename My world"
    # An empty name is refused; a new one shows at once in the heading, the
    # tab's title and the library.
    click(p, "Rename My world")
    p.dialog()
    p.fill("New name", "  ")
    p.choose("Rename")
    p.until("the refusal", lambda: "A world needs a name." in p.js(
        "return %s.textContent" % p.OPEN_DIALOG))
    p.fill("New name", "Seaside café")
    p.choose("Rename")
    p.until("the new name", lambda: p.js("return document.title") == "Seaside café – Vorlan")
    assert p.js("return document.querySelector('h1').textContent") == "VorlanSeaside café"
    assert p.js("return document.querySelector('#world-list .world-title').textContent") \
        == "Seaside café (playing here)"
    assert [w["name"] for w in p.worlds()] == ["Seaside café"]
    # A rename in another tab shows here too.
    here = p.b.current()
    p.b.new_tab()
    p.b.get(p.site.base + "blank.html")
    storage_call(p, "async (s) => s.updateWorld('vorlan', {name: 'Harbour'})")
    p.b.close_tab()
    p.b.tab(here)
    p.until("the other tab's name", lambda: p.js("return document.title") == "Harbour – Vorlan")
    assert p.js("return document.querySelector('h1').textContent") == "VorlanHarbour"
    # From the keyboard: the name given is selected, typing replaces it,
    # Enter renames.
    click(p, "Rename Harbour")
    p.dialog()
    p.b.press("Q", "u", "a", "y", "Enter")
    p.until("the typed name", lambda: p.js("return document.title") == "Quay – Vorlan")
    assert not p.dialog_pending()
    the_other_dialogues(p, ctx)


def the_other_dialogues(p, ctx):
    # Delete, Start over and Add world ask in the page, each passes axe, and
    # Cancel changes nothing.
    click(p, "Delete Quay")
    assert p.dialog()[0] == "Delete world"
    axe(p, "Delete world")
    p.cancel_dialog()
    p.js("document.querySelector('[data-view=play]').click()")
    p.b.click("start-over")
    assert p.dialog()[0] == "Start over"
    axe(p, "Start over")
    p.cancel_dialog()
    p.b.upload("zip-input", ctx["fixture"]("castle.zip"))
    assert p.dialog() == ["Add world", 'Add the world "castle" to your worlds and play it?']
    axe(p, "Add world")
    p.cancel_dialog()
    assert [w["name"] for w in p.worlds()] == ["Quay"]
    assert p.js("return vorlanNative") == []


CASES = [test_a_deleted_worlds_last_save_reaches_no_other, test_a_bad_entry_in_the_list_of_worlds, test_a_zip_whose_sizes_lie_is_refused, test_no_request_fails_on_any_page, test_new_empty_world, test_the_pages_own_dialogues]

if __name__ == "__main__":
    sys.exit(main(CASES))
