#!/usr/bin/python3
"""Browser tests of what the page keeps: an edit written and read again after
a reload, a run resumed after Q and after the tab was closed, a refused
write, published worlds from the address, one tab per world and other
tabs' writes, the site offline once loaded; and that no case sees what
another left behind.

Usage: test_web_storage.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
       [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]
"""

import os
import re
import sys

from tests.runner import main
from tests.worlds import CASTLE, room, zip_of


KEPT = """const done = arguments[0];
    Promise.all([indexedDB.databases(), navigator.serviceWorker.getRegistrations(), caches.keys()])
      .then(([dbs, workers, cached]) => done({
        localStorage: Object.keys(localStorage), sessionStorage: Object.keys(sessionStorage),
        databases: dbs.map((d) => d.name), workers: workers.length, caches: cached}));"""


def test_leaves_a_world_behind(p, ctx):
    # A world added and played, the service worker and its cache in place, a
    # second tab holding the world: all left for the next case to find.
    p.open()
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    p.type("take\r")
    p.type("k\r")
    p.js("sessionStorage.setItem('left behind', '1')")
    p.b.js_async("navigator.serviceWorker.ready.then(() => arguments[0]())")
    p.until("the cache", lambda: p.b.js_async("caches.keys().then((k) => arguments[0](k.length))"))
    kept = p.b.js_async(KEPT)
    assert len(kept["databases"]) == 2 and kept["workers"] == 1 and kept["caches"], kept
    p.b.new_tab()
    p.b.get(p.site.base + "index.html?waitscale=0")
    p.until("the message", lambda: "open in another tab" in p.message())


def test_sees_no_world_left_behind(p, ctx):
    # The case before (test_leaves_a_world_behind) left all this in its browser.
    assert p.b.current() == 0 and p.b.new_tab() == 1, "a tab of another case is open"
    p.b.close_tab()
    p.b.tab(0)
    p.b.get(p.site.base + "blank.html")
    kept = p.b.js_async(KEPT)
    assert kept == {"localStorage": [], "sessionStorage": [], "databases": [], "workers": 0,
                    "caches": []}, kept
    p.open()
    assert [w["name"] for w in p.worlds()] == ["My world"], p.worlds()
    assert p.message() == "", p.message()
    assert p.row(8) == "You are in a large Room with short brown carpeting", p.text()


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


CASES = [test_leaves_a_world_behind, test_sees_no_world_left_behind, test_modify_reload_walk_in, test_quit_reload_start_where_quit, test_closed_tab_resumes, test_a_refused_write_keeps_the_old_file, test_world_from_the_address, test_published_world_updates, test_one_tab_per_world, test_another_tabs_write_reaches_the_game, test_an_edit_over_another_tabs_write_is_refused, test_offline_once_loaded]

if __name__ == "__main__":
    sys.exit(main(CASES))
