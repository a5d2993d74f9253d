#!/usr/bin/python3
"""Browser tests of the studio's Tests panel, in headless Chromium and Firefox
ESR through the page's harness (web/tests/, the same options): Record in the Play view,
the recording replayed, broken by the Map view's form and blessed; the
world's walkthroughs through Save as .zip, Debian's unzip and vorlan-test,
and back in through a zip and a folder.

Usage: test_tests_panel.py SITE_DIR [--vorlan PATH] [--browsers ...] [-k NAME]
"""

import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from tests.panel import tests_panel, tests_run, world_files, write_file
from tests.runner import main
from tests.worlds import in_its_folder

# The run the first case plays, as the keys go to the page, and the
# walkthrough Record must make of it. "take", its question's answer "key"
# and the key that ends "You can't take that." go in one batch: the game
# reads ahead in the queue, and each read still gets its own input.
RUN = ["n\r", "take\rkey\r ", "read\r", "\r", "q\r"]
RECORDED = """# Recorded in the Play view.
start Livingrm
> n
@DiningRm
> take
> key
>  
@DiningRm
> read
>
@DiningRm
> q
=0
"""
DINING_LAMP = "A Chandelier lamp hangs from the ceiling. The room has a"
BRASS_LAMP = "A brass lamp hangs from the ceiling. The room has a"


def vorlan_test(ctx):
    """vorlan-test beside the terminal program given, or None."""
    tester = ctx["vorlan"] and os.path.join(os.path.dirname(os.path.abspath(ctx["vorlan"])),
                                            "vorlan-test")
    return tester if tester and os.access(tester, os.X_OK) else None


def write_world(folder, files):
    """The world's files ([key, bytes] pairs, keys one character per byte) in
    a folder, as the terminal keeps a world."""
    for key, data in files:
        path = os.path.join(os.fsencode(folder), key.encode("latin-1"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(bytes(data))


def run_tester(tester, folder):
    done = subprocess.run([tester, folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=60, env=dict(os.environ, VORLAN_WAIT_SCALE="0"))
    return done.returncode, done.stdout.decode("utf-8", "replace")


def verdicts(answer):
    return sorted((r["name"], r["verdict"]) for r in answer["results"])


def show_tests(p):
    p.js("document.querySelector('nav [data-view=\"tests\"]').click()")


def save_room_line(p, room, label, text):
    """Changes one line of a room in the Map view's form, and Save room."""
    p.js("document.querySelector('nav [data-view=\"map\"]').click()")
    p.until("the map", lambda: p.js("return !!window.vorlanStudio && vorlanStudio.draws > 0 && "
                                    "!!document.querySelector('#studio-map g.room[data-room=\"%s\"]')"
                                    % room))
    p.js("document.querySelector('#studio-map g.room[data-room=\"%s\"]')"
         ".dispatchEvent(new MouseEvent('click', {bubbles: true}))" % room)
    p.until(room + " in the form", lambda: p.js(
        "return document.querySelector('#studio-form h2').textContent") == "Room " + room)
    assert p.js("""
        const l = [...document.querySelectorAll('#studio-form label')]
          .find((x) => x.textContent === arguments[0]);
        const f = document.getElementById(l.htmlFor);
        f.value = arguments[1];
        f.dispatchEvent(new Event('input', {bubbles: true}));
        const save = [...document.querySelectorAll('#studio-form button')]
          .find((b) => b.textContent === 'Save room');
        save.click();
        return true;""", label, text)
    p.until("the room saved", lambda: "Saved" in p.js(
        "return document.querySelector('#studio-form .status').textContent"))


def record(p, ctx, keys, name):
    """Record in the Tests panel, the keys played, the recording saved
    under the name; the walkthrough's text, checked to pass in the panel
    and in vorlan-test."""
    tests_panel(p)
    # Record plays the world again from where it was saved, and records.
    p.mark()
    p.js("document.getElementById('tests-record').click()")
    p.wait_reloaded()
    p.until("the recording", lambda: p.js("return !!window.vorlanTests && "
                                          "vorlanTests.recording === 0"))
    assert "Recording this run" in p.js(
        "return document.getElementById('tests-recording').textContent")
    if callable(keys):
        keys(p)
    else:
        for k in keys:
            p.type(k)
    # Q ends the run, and with it the recording: the author names it.
    title, text = p.dialog()
    inputs = p.js("return vorlanTests.recorded")
    said = "one input" if inputs == 1 else "%d inputs" % inputs
    assert title == "Save walkthrough" and said in text, (title, text, inputs)
    p.fill("Walkthrough name", "")
    p.choose("Save")
    p.until("the empty name refused", lambda: "A walkthrough needs a name." in p.js(
        "return document.querySelector('dialog[open] .dialog-error').textContent"))
    p.fill("Walkthrough name", name)
    shown = p.js("return vorlanTests.shown")
    p.choose("Save")
    p.until("the verdicts", lambda: p.js("return vorlanTests.ready && vorlanTests.shown") > shown)
    assert not p.js("return !!document.getElementById('tests-recording')")
    files = dict(world_files(p))
    # Replayed by the panel and by vorlan-test: both pass, although the run
    # saved the world in another room.
    answer = p.js("return vorlanTests.last")
    assert (name, "ok") in verdicts(answer) and answer["failed"] == 0, answer
    tester = vorlan_test(ctx)
    if tester:
        folder = tempfile.mkdtemp(prefix="vorlan-record-")
        try:
            write_world(folder, files.items())
            code, out = run_tester(tester, folder)
            n = len(answer["results"])
            assert code == 0 and "ok %s\n" % name in out, (code, out)
            assert out.endswith("%d passed, 0 failed\n" % n), out
        finally:
            shutil.rmtree(folder)
    return bytes(files["Tests/%s.walk" % name]).decode(), files


def test_record_replay_break_and_bless(p, ctx):
    p.clear_worlds()
    p.open()
    got, files = record(p, ctx, RUN, "tour")
    assert got == RECORDED, got
    assert bytes(files["Vorlan.cfg"]).split(b"\r\n")[1].lower() == b"diningrm", files["Vorlan.cfg"]

    # Blessed, then broken by an edit in the Map view's form: the tests run
    # by themselves after the save and fail at the first input that shows
    # the changed line, with its screen.
    p.js("document.querySelector('#tests-list button').click()")
    answer = tests_run(p, "document.getElementById('tests-bless').click()")
    assert verdicts(answer) == [("tour", "ok")], answer
    assert "Tests/tour.expected" in dict(world_files(p))
    shown = p.js("return vorlanTests.shown")
    save_room_line(p, "DiningRm", "Description line 1", BRASS_LAMP)
    p.until("the tests to run after the save", lambda: p.js("return vorlanTests.shown") > shown)
    answer = p.js("return vorlanTests.last")
    r = answer["results"][0]
    assert r["verdict"] == "failed" and r["difference"]["line"] == 3, answer
    assert r["difference"]["input"] == "n", answer
    show_tests(p)
    detail = p.js("return document.getElementById('tests-detail').textContent")
    assert "line 3: > n" in detail and "- " + DINING_LAMP in detail, detail
    assert "+ " + BRASS_LAMP in detail, detail
    screen = p.js("return document.querySelector('.tests-screen').textContent")
    assert BRASS_LAMP in screen and DINING_LAMP not in screen, screen
    # Bless accepts the new transcript: it passes again.
    answer = tests_run(p, "document.getElementById('tests-bless').click()")
    assert verdicts(answer) == [("tour", "ok")], answer
    expected = bytes(dict(world_files(p))["Tests/tour.expected"]).decode()
    assert BRASS_LAMP in expected and DINING_LAMP not in expected, expected


# Through the castle's dark room, its tune and TAKE's way to the cellar: the
# room checked where each turn ends, as the game loaded it.
CASTLE_RUN = ["n\r", "s\r", "w\r", "e\r", "take\r", "k\r", "u\r", "q\r"]
CASTLE_RECORDED = """# Recorded in the Play view.
start Gate
> n
@Crypt
> s
@Gate
> w
@Chapel
> e
@Gate
> take
> k
@Cellar
> u
@Gate
> q
=0
"""


def test_record_a_dark_room_and_a_tune(p, ctx):
    p.clear_worlds()
    p.open()
    p.open_zip(ctx["fixture"]("castle.zip"))
    p.accept_confirm()
    p.wait_reloaded()
    got, _ = record(p, ctx, CASTLE_RUN, "castle")
    assert got == CASTLE_RECORDED, got


def test_stop_recording_and_names(p, ctx):
    p.clear_worlds()
    p.open()
    write_file(p, "Tests/north.walk", b"> N\n")
    tests_panel(p)
    p.mark()
    p.js("document.getElementById('tests-record').click()")
    p.wait_reloaded()
    p.type("n\r")
    # Stop recording ends it before the run ends; a name taken is refused,
    # and Cancel drops the recording.
    p.js("document.getElementById('tests-stop').click()")
    p.dialog()
    p.fill("Walkthrough name", "north")
    p.choose("Save")
    p.until("the taken name refused", lambda: "There is a walkthrough of that name." in p.js(
        "return document.querySelector('dialog[open] .dialog-error').textContent"))
    p.choose("Cancel")
    p.until("the dialogue closed", lambda: not p.dialog_pending())
    assert not p.js("return !!document.getElementById('tests-recording')")
    p.type("s\r")  # no longer recorded
    assert sorted(k for k, _ in world_files(p) if k.startswith("Tests/")) == ["Tests/north.walk"]

    def north_and_stop(p):
        p.type("n\r")
        p.js("document.getElementById('tests-stop').click()")

    got, _ = record(p, ctx, north_and_stop, "short")
    assert got == "# Recorded in the Play view.\nstart Livingrm\n> n\n@DiningRm\n", got


STARTER_WALK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                            "walkthrough", "starter.walk")


def walk_items(text):
    """A walkthrough's steps: [input or None for the start, [its checks]]."""
    steps = [[None, []]]
    for line in text.splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith(">"):
            steps.append([line[2:] if line.startswith("> ") else line[1:], []])
        else:
            steps[-1][1].append(line)
    return steps


def test_record_the_starter_walkthrough(p, ctx):
    # Every player command of the starter world, typed as a player types
    # them: a line and Enter at a line read, the key alone at a key wait.
    with open(STARTER_WALK) as f:
        starter = walk_items(f.read())

    def play(p):
        # One read begins after each input: the one whose count grew.
        was = p.stats()
        line = was["keyReads"] == 0
        for typed, _ in starter[1:]:
            p.type(typed + "\r" if line else typed or "\r")
            now = p.stats()
            line = now["lineReads"] > was["lineReads"]
            was = now

    p.clear_worlds()
    p.open()
    got, _ = record(p, ctx, play, "starter")
    recorded = walk_items(got)
    assert [i for i, _ in recorded] == [i for i, _ in starter], got
    # Where starter.walk checks the room, the recording found the same one.
    for (typed, want), (_, have) in zip(starter, recorded):
        rooms = [c.lower() for c in want if c.startswith("@")]
        found = [c.lower() for c in have if c.startswith("@")]
        assert not rooms or not found or rooms == found, (typed, want, have)


# Walkthroughs for the starter world: one that passes, one whose check
# fails at its line 3.
PASSES = "> N\n@DiningRm\n" + DINING_LAMP[:24] + "\n> Q\n=0\n"
FAILS = "> N\n@Kitchen\n> Q\n"


def test_tests_travel_in_zips(p, ctx):
    p.clear_worlds()
    p.open()
    write_file(p, "Tests/north.walk", PASSES.encode())
    write_file(p, "Tests/wrong.walk", FAILS.encode())
    tests_panel(p)
    answer = tests_run(p, "document.getElementById('tests-run').click()")
    assert verdicts(answer) == [("north", "ok"), ("wrong", "failed")], answer
    p.js("document.querySelector('#tests-list button').click()")  # north
    answer = tests_run(p, "document.getElementById('tests-bless').click()")
    before = {k: bytes(v) for k, v in world_files(p)}
    assert "Tests/north.expected" in before
    # Save as .zip: the walkthroughs in a folder Tests inside the world's.
    p.js("document.querySelector('nav [data-view=\"play\"]').click()")
    data = p.download("save-zip")
    folder, zipped = in_its_folder(data)
    assert {k: v for k, v in zipped.items() if k.startswith("Tests/")} == {
        k: v for k, v in before.items() if k.startswith("Tests/")}, sorted(zipped)
    work = tempfile.mkdtemp(prefix="vorlan-tests-zip-")
    try:
        exported = os.path.join(work, "world.zip")
        with open(exported, "wb") as f:
            f.write(data)
        unzipped = os.path.join(work, "unzip")
        subprocess.run(["unzip", "-q", exported, "-d", unzipped], check=True)
        world = os.path.join(unzipped, folder)
        assert sorted(os.listdir(os.path.join(world, "Tests"))) == [
            "north.expected", "north.walk", "wrong.walk"]
        # The terminal's verdicts on the unzipped folder are the panel's.
        tester = vorlan_test(ctx)
        if tester:
            code, out = run_tester(tester, world)
            assert code == 1, out
            assert out.startswith("ok north\nFAILED wrong\n  line 1: > N\n"
                                  "  line 2: \"@Kitchen\": the player stands in diningrm\n"), out
            assert out.endswith("1 passed, 1 failed\n"), out
        wrong = [r for r in answer["results"] if r["name"] == "wrong"][0]["failure"]
        assert (wrong["line"], wrong["checkLine"], wrong["why"]) == (
            1, 2, "the player stands in diningrm"), wrong

        # Opened again, the zip brings its walkthroughs back as Tests/ keys.
        p.open_zip(exported)
        p.accept_confirm()
        p.wait_reloaded()
        assert p.worlds()[-1]["name"] == folder, p.worlds()
        files = {k: bytes(v) for k, v in world_files(p)}
        assert {k: v for k, v in files.items() if k.startswith("Tests/")} == {
            k: v for k, v in before.items() if k.startswith("Tests/")}, sorted(files)
        tests_panel(p)
        assert verdicts(p.js("return vorlanTests.last")) == [("north", "ok"), ("wrong", "failed")]

        # Only a Tests folder's .walk and .expected files: nothing else below
        # the world's folder, nor deeper in Tests.
        extra = os.path.join(work, "extra.zip")
        with zipfile.ZipFile(io.BytesIO(data)) as z, zipfile.ZipFile(extra, "w") as out:
            for info in z.infolist():
                out.writestr(info, z.read(info))
            out.writestr(folder + "/Tests/notes.txt", b"not a walkthrough")
            out.writestr(folder + "/Tests/old/north.walk", b"> N\n")
            out.writestr(folder + "/other/side.walk", b"> S\n")
            out.writestr(folder + "/Tests.walk", b"> E\n")
        p.open_zip(extra)
        p.accept_confirm()
        p.wait_reloaded()
        files = {k: bytes(v) for k, v in world_files(p)}
        assert sorted(k for k in files if "/" in k or k.endswith(".walk")) == [
            "Tests.walk", "Tests/north.expected", "Tests/north.walk", "Tests/wrong.walk"], \
            sorted(files)

        # A folder, as unzip left it (Firefox's driver gives a folder's files
        # without their paths: Chromium only).
        if p.b.name == "chromium":
            p.mark()
            p.b.upload("folder-input", world)
            p.accept_confirm()
            p.wait_reloaded()
            files = {k: bytes(v) for k, v in world_files(p)}
            assert {k: v for k, v in files.items() if k.startswith("Tests/")} == {
                k: v for k, v in before.items() if k.startswith("Tests/")}, sorted(files)
    finally:
        shutil.rmtree(work)


CASES = [test_record_replay_break_and_bless, test_record_a_dark_room_and_a_tune,
         test_record_the_starter_walkthrough, test_stop_recording_and_names,
         test_tests_travel_in_zips]

if __name__ == "__main__":
    sys.exit(main(CASES))
