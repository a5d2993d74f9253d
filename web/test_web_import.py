#!/usr/bin/python3
"""Browser tests of worlds in and out: Save as .zip byte for byte and in one
folder with each file's time, two worlds side by side, zips and folders
opened (from other systems too) and played, the ones refused, the names
of code page 437 through to the terminal program.

Usage: test_web_import.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
       [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]
"""

import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

from tests.page import PROMPT, stored_times, storage_call
from tests.runner import main
from tests.worlds import CAFE_BYTES, CASTLE, in_its_folder, room, run_terminal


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


def test_export_is_one_folder_with_each_files_time(p, ctx):
    p.clear_worlds()
    p.open()
    world = p.js("return vorlanPage.worldId")
    each_file_with_its_time(p)
    before_export = files_without_a_time(p, world)
    renamed_and_opened_again(p, ctx, world, before_export)


def each_file_with_its_time(p):
    """The zip of the played world: one folder, each file's time as stored."""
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


def files_without_a_time(p, world):
    """A world's files kept with no time go out with the export's; that time."""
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
    return before_export


def renamed_and_opened_again(p, ctx, world, before_export):
    """The zip of the world renamed, opened again and played in the terminal."""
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


CASES = [test_export_is_byte_for_byte, test_two_worlds_side_by_side, test_import_zip_and_play, test_zips_from_other_systems, test_cp437_name_round_trips_to_the_terminal, test_unreadable_worlds_change_nothing, test_folder_import, test_export_is_one_folder_with_each_files_time]

if __name__ == "__main__":
    sys.exit(main(CASES))
