"""Browser cases of Your worlds (src/library.js, storage.js, zip.js): world
ids, the list of worlds, zip sizes, the site's requests, New empty world,
the page's dialogues, and the zips the page writes. test_web.py runs them
with its own cases, in both engines."""

import io
import os
import struct
import subprocess
import tempfile
import shutil
import zipfile
import zlib

from test_web import CASTLE, PROMPT, in_its_folder, room, run_terminal


def lying_zip(name, content, declared, extra_files=CASTLE):
    """A zip whose file `name` inflates to `content` while its directory says
    `declared` bytes, with the checksum of the first `declared` bytes; the
    other files as they are."""
    out = bytearray()
    central = bytearray()
    entries = [(k.encode("latin-1"), v, None) for k, v in extra_files.items() if k != name]
    entries.append((name.encode("latin-1"), content, declared))
    for key, data, lie in entries:
        squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = b"".join(squeeze.compress(data[i:i + (1 << 20)])
                          for i in range(0, len(data), 1 << 20)) + squeeze.flush()
        size = len(data) if lie is None else lie
        crc = zlib.crc32(data[:size])
        fields = struct.pack("<HHHHHIIIHH", 20, 0, 8, 0, 0x21, crc, len(packed), size, len(key), 0)
        central += struct.pack("<IBB", 0x02014b50, 20, 3) + fields + struct.pack(
            "<HHHII", 0, 0, 0, 0, len(out)) + key
        out += struct.pack("<I", 0x04034b50) + fields + key + packed
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                      len(out), 0)
    return bytes(out + central + end)


def fixtures():
    return {
        # 300 bytes said, 8 MiB given; 1 MiB less a byte said, 64 MiB given.
        "lies_small.zip": lying_zip("Cellar", b"A" * (8 << 20), 300),
        "lies_at_the_limit.zip": lying_zip("Cellar", b"B" * (64 << 20), (1 << 20) - 1),
        # Fewer bytes than said: as before, a checksum that does not hold.
        "lies_large.zip": lying_zip("Cellar", b"C" * 300, 500),
    }


def show_library(p, count=None):
    p.js("document.querySelector('[data-view=library]').click()")
    if count is not None:
        p.until("the list", lambda: p.js(
            "return document.querySelectorAll('#world-list li').length") == count)


def click(p, label):
    """Clicks the page's control of that accessible name (its label, or its text)."""
    found = p.js("""const b = [...document.querySelectorAll('button')].find((x) =>
        !x.closest('dialog') && (x.getAttribute('aria-label') || x.textContent) === arguments[0]);
        if (b) { b.focus(); b.click(); }
        return !!b;""", label)
    assert found, "no control %r" % label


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


# ---- world ids (a deleted world's save reaches no other) ----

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


# ---- the list of worlds ----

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


# ---- zip sizes ----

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


# ---- the site's requests ----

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


# ---- New empty world ----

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


# ---- the page's own dialogues ----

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


# ---- the zips the page writes ----

def test_export_is_one_folder_with_each_files_time(p, ctx):
    p.clear_worlds()
    p.open()
    world = p.js("return vorlanPage.worldId")
    # A moment after the starter world was written, the run quits: only
    # the files it writes get the later time.
    mark = p.js("return Date.now()")
    p.until("the clock to pass the mark", lambda: p.js("return Date.now()") > mark)
    p.type("q\r")
    times = stored_times(p)
    assert times["Vorlan.cfg"] > mark >= times["Kitchen"], (mark, times)
    data = p.export_raw()
    folder, files = in_its_folder(data)
    assert folder == "My world", folder
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        for info in z.infolist():
            if info.is_dir():
                continue
            name = info.filename[len(folder) + 1:]
            ms = times[name]
            # The DOS time (local, two-second steps) and unzip's exact one.
            local = p.js("""const d = new Date(arguments[0]);
                return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(),
                        d.getMinutes(), d.getSeconds() & ~1]""", ms)
            assert list(info.date_time) == local, (name, info.date_time, local)
            extra = info.extra
            assert extra[:5] == b"\x55\x54\x05\x00\x01", (name, extra)
            assert struct.unpack("<I", extra[5:9])[0] == ms // 1000, name
    # A world kept before times were kept (the records as ever, no times),
    # with a file another version of the page wrote: it reads and plays, and
    # its files go out with the export's time.
    p.js("localStorage.removeItem('vorlan times ' + arguments[0])", world)
    kitchen = room(b"Kitchen", b"An old kitchen, kept as bytes alone.", b"", b"", b"", b"", b"",
                   b"", b"Livingrm", b"", b"", b"")
    done = p.b.js_async("""const [id, data, done] = arguments;
        const q = indexedDB.open(id, 1);
        q.onsuccess = () => {
          const tx = q.result.transaction('files', 'readwrite');
          tx.objectStore('files').put(Uint8Array.from(data), 'Kitchen');
          tx.oncomplete = () => { q.result.close(); done(true); };
        };""", world, list(kitchen))
    assert done
    p.b.refresh()
    p.wait_settled()
    assert set(stored_times(p).values()) == {None}, stored_times(p)
    p.type("e\r")
    assert p.row(8) == "An old kitchen, kept as bytes alone.", p.text()
    before_export = p.js("return Date.now()")
    with zipfile.ZipFile(io.BytesIO(p.export_raw())) as z:
        assert z.read("My world/Kitchen") == kitchen
        for info in z.infolist():
            assert struct.unpack("<I", info.extra[5:9])[0] >= before_export // 1000, info
    # A renamed world's zip, in its folder, imported again: named after its
    # folder, its files with their times, the run where it was.
    p.type("q\r")
    storage_call(p, "async (s, id) => s.updateWorld(id, {name: 'Seaside café'})", world)
    data = p.export_raw()
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        assert {i.orig_filename.split("/")[0] for i in z.infolist()} == {"Seaside café"}
        assert all(i.orig_filename.encode("cp437").startswith(b"Seaside caf\x82/")
                   for i in z.infolist())
    times = stored_times(p)
    work = tempfile.mkdtemp(prefix="vorlan-export-")
    try:
        path = os.path.join(work, "Seaside caf_ (1).zip")  # as a second download is named
        with open(path, "wb") as f:
            f.write(data)
        p.open_zip(path)
        assert p.accept_confirm().startswith('Add the world "Seaside café" to your worlds')
        p.wait_reloaded()
        assert [w["name"] for w in p.worlds()] == ["Seaside café", "Seaside café"]
        assert p.row(8) == "An old kitchen, kept as bytes alone.", p.text()
        again = stored_times(p)
        # Those without a time went out with the export's; the others keep theirs.
        unknown = {k for k, t in times.items() if t is None}
        assert "Kitchen" in unknown and "Vorlan.cfg" not in unknown, times
        assert all(again[k] >= before_export // 1000 * 1000 for k in unknown), (again, times)
        assert {k: t for k, t in again.items() if k not in unknown} == {
            k: t // 1000 * 1000 for k, t in times.items() if k not in unknown}, (again, times)
        assert p.export() == in_its_folder(data)[1]
        # unzip makes the folder, with the times; the terminal plays it.
        if ctx["vorlan"]:
            subprocess.run(["unzip", "-q", path, "-d", work], check=True)
            played = os.path.join(os.fsencode(work), b"Seaside caf\x82")
            assert os.stat(os.path.join(played, b"Vorlan.cfg")).st_mtime == \
                times["Vorlan.cfg"] // 1000
            out = run_terminal(ctx["vorlan"], os.fsdecode(played), b"q\r")
            assert "An old kitchen, kept as bytes alone." in out, out[-2000:]
    finally:
        shutil.rmtree(work)


CASES = [test_a_deleted_worlds_last_save_reaches_no_other, test_a_bad_entry_in_the_list_of_worlds,
         test_a_zip_whose_sizes_lie_is_refused, test_no_request_fails_on_any_page,
         test_new_empty_world, test_the_pages_own_dialogues,
         test_export_is_one_folder_with_each_files_time]


def figures(p, ctx):
    """The time to refuse a zip whose file says 300 bytes and inflates to 1 GiB."""
    squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = bytes(1 << 20)
    packed = b"".join(squeeze.compress(chunk) for _ in range(1024)) + squeeze.flush()
    key = b"Cellar"
    fields = struct.pack("<HHHHHIIIHH", 20, 0, 8, 0, 0x21, zlib.crc32(bytes(300)), len(packed),
                         300, len(key), 0)
    local = struct.pack("<I", 0x04034b50) + fields + key + packed
    central = struct.pack("<IBB", 0x02014b50, 20, 3) + fields + struct.pack("<HHHII", 0, 0, 0, 0,
                                                                             0) + key
    cfg = b"1\r\nCellar\r\n"
    cfg_fields = struct.pack("<HHHHHIIIHH", 20, 0, 0, 0, 0x21, zlib.crc32(cfg), len(cfg), len(cfg),
                             10, 0)
    cfg_local = struct.pack("<I", 0x04034b50) + cfg_fields + b"Vorlan.cfg" + cfg
    cfg_central = struct.pack("<IBB", 0x02014b50, 20, 3) + cfg_fields + struct.pack(
        "<HHHII", 0, 0, 0, 0, len(local)) + b"Vorlan.cfg"
    body = local + cfg_local
    directory = central + cfg_central
    data = body + directory + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 2, 2, len(directory),
                                          len(body), 0)
    ms = p.b.js_async("""const [bytes, done] = arguments;
        const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
        import('./src/zip.js').then(async (z) => {
          const start = performance.now();
          try { await z.worldFromZip(data); done(-1); }
          catch (e) { done(e instanceof z.WorldError ? performance.now() - start : -2); }
        });""", __import__("base64").b64encode(data).decode())
    assert ms >= 0, ms
    print("  zip bomb refused    %.0f ms (a %d KB zip, one file said 300 bytes, 1 GiB inflated; "
          "goal: under 500 ms)" % (ms, len(data) // 1024))
