#!/usr/bin/env python3
"""vorlan-map --svg draws every room's text as written, for every character
of code page 437, and its SVG parses.

Builds a world whose file names and title lines hold every byte a name or a
line can hold, among them "&#1;", "&x;", "&amp;", "<", quotes and
backslashes, draws it through Graphviz and reads the SVG with an XML
parser: each node's texts are its file name and its title as the code
page's glyphs.

Usage: svg_text_test.py VORLAN_MAP
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def glyphs(raw):
    """A code page 437 text as it shows: the control bytes as their glyphs."""
    table = bytes(range(256)).decode("cp437")
    controls = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    shown = "".join(controls[b] if b < 32 else ("⌂" if b == 127 else table[b]) for b in raw)
    return shown


def world(folder):
    """Rooms in a row along their east and west exits: their names and
    titles (each under the 28 characters a label line holds) cover the
    code page."""
    names, titles = [], []
    # A name holds any byte but "/" and NUL, and ends in no blank (the
    # lookup cuts trailing blanks).
    name_bytes = [b for b in range(1, 256) if b not in (ord("/"), 0x20)]
    for i in range(0, len(name_bytes), 7):
        names.append(b"N" + bytes(name_bytes[i:i + 7]))
    # A line holds any byte but the line ends and Ctrl-Z, which ends a file.
    line_bytes = [b for b in range(256) if b not in (0x0A, 0x0D, 0x1A)]
    for i in range(0, len(line_bytes), 16):
        titles.append(b"T" + bytes(line_bytes[i:i + 16]) + b"T")
    titles += [b"T&#1;&x;&amp;T", b"T<b>\"q\"\\n\\T", b"T&&;&#x41;T"]
    names += [b"A&x;", b"B&#1;", b"C&amp;", b"D<&>"]
    rooms = []
    for i in range(max(len(names), len(titles))):
        name = names[i] if i < len(names) else b"R%03d" % i
        title = titles[i] if i < len(titles) else b"Plain"
        rooms.append((name, title))
    for i, (name, title) in enumerate(rooms):
        east = rooms[i + 1][0] if i + 1 < len(rooms) else b""
        west = rooms[i - 1][0] if i > 0 else b""
        lines = [title, b"A room.", b"", b"", b"", b"", b"", east, west, b"", b"", b""]
        with open(os.path.join(folder.encode(), name), "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))
    with open(os.path.join(folder, "Vorlan.cfg"), "wb") as f:
        f.write(b"1\r\n" + rooms[0][0] + b"\r\n")
    return rooms


def main():
    vorlan_map = os.path.abspath(sys.argv[1])
    if not shutil.which("dot"):
        print("Graphviz is not installed")
        return 77  # skipped
    with tempfile.TemporaryDirectory() as top:
        folder = os.path.join(top, "world")
        os.mkdir(folder)
        rooms = world(folder)
        out = os.path.join(top, "map.svg")
        p = subprocess.run([vorlan_map, "--svg", out, folder], capture_output=True, timeout=120)
        assert p.returncode == 0, p
        tree = ET.parse(out)  # raises when the SVG does not parse
        # Each node's texts: its file name, its title, and what names it
        # ("(start)"). A node's id (its SVG title) is no label.
        shown = {}
        for g in tree.iter(SVG + "g"):
            if g.get("class") == "node":
                # Graphviz shows runs of blanks as no-break spaces.
                texts = [(t.text or "").replace("\xa0", " ") for t in g.iter(SVG + "text")]
                shown[texts[0]] = texts[1:]
        failures = []
        for name, title in rooms:
            want = [glyphs(title).replace("\xa0", " ")]
            got = shown.get(glyphs(name).replace("\xa0", " "))
            if got is not None and got[1:] == ["(start)"]:
                got = got[:1]
            if got != want:
                failures.append((name, title, want, got))
        for f in failures:
            print("not as written:", f)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
