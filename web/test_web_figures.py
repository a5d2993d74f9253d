#!/usr/bin/python3
"""The web edition's figures, in Chromium: the site's size, the time to the
first prompt, the cost of a turn, the time to refuse a zip bomb.

Usage: test_web_figures.py SITE_DIR [--player-site DIR] [--vorlan PATH] [--screenshot PNG]
       [--phone-screenshot PNG] [--browsers chromium,firefox] [-k NAME]
"""

import base64
import gzip
import os
import struct
import sys
import zlib

from tests.panel import tests_panel, tests_run, write_file
from tests.runner import main


def web_figures(p, ctx):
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
    return total_gz, min(first), ms / turns


def zip_bomb_figure(p, ctx):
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
        });""", base64.b64encode(data).decode())
    assert ms >= 0, ms
    print("  zip bomb refused    %.0f ms (a %d KB zip, one file said 300 bytes, 1 GiB inflated; "
          "goal: under 500 ms)" % (ms, len(data) // 1024))



def tests_panel_figure(p, ctx):
    """The Tests panel: 100 walkthroughs of 1,000 inputs over the starter
    world, as bench/run.py plays them in the terminal."""
    p.clear_worlds()
    p.open()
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


def test_figures(p, ctx):
    web_figures(p, ctx)
    zip_bomb_figure(p, ctx)
    tests_panel_figure(p, ctx)


CASES = [test_figures]

if __name__ == "__main__":
    sys.exit(main(CASES, engines="chromium"))
