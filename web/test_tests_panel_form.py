#!/usr/bin/python3
"""Browser tests of the studio's Tests panel, written in the panel: a
walkthrough saved, run, blessed, broken by a save and by a check, with the
same verdict as the terminal's vorlan-test on the same files.

Usage: test_tests_panel_form.py SITE_DIR [--vorlan PATH] [--browsers ...] [-k NAME]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from tests.panel import DINING_WALK, tests_panel, tests_run, world_files, write_file
from tests.runner import main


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


CASES = [test_tests_panel_runs_fails_and_blesses]

if __name__ == "__main__":
    sys.exit(main(CASES))
