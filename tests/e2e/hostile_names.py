"""Hostile worlds, their names: exits, markers and names typed to the
editor that lead out of the folder or to no file, and two spellings of
one name that are two files."""

import os
import re

import e2e
from hostile_common import camp, play, set_exit, starter


# --- Names ---------------------------------------------------------------------

NAMES = ["..", ".", "/etc/passwd", "a/b", "../outside", "../world/Kitchen", "/", "./Kitchen",
         "Kitchen/", "x" * 200, "Kitchen\x00x", " ", "\x1b[2J", "../" * 30]


def exit_name_case(target):
    def case():
        with starter() as w:
            os.mkdir(w.path("a"))
            with open(w.path("a/b"), "wb") as f:
                f.write(e2e.room_bytes(["Inside a", "In a folder"]))
            set_exit(w, "Livingrm", 6, target)  # north
            r = play(w, b"n\nq\n")
            assert b"Outside room" not in r.out and b"In a folder" not in r.out, r.out[-300:]
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", w.read("Vorlan.cfg")
            # The same name as the start position.
            w.write("Vorlan.cfg", b"7\r\n" + target.encode("latin-1")[:200] + b"\r\n")
            r = play(w, b"q\n")
            assert b"escaped" not in r.out
    return case


for i, n in enumerate(NAMES):
    label = re.sub(r"[^A-Za-z0-9]+", "_", n)[:20].strip("_") or f"blank{i}"
    camp.add(f"exit_naming_{label}_{i}", exit_name_case(n))


# UNR first goes up (an empty exit here), so a failed UNR leaves no position
# at all and the next turn ends the run, saving as Q does in the room it
# was typed in.
MARKER_TITLES = [
    ("star", "Hall *../outside", "READ", b"read\n", b"2\r\nHall\r\n"),
    ("star_root", "Hall */etc/passwd", "READ", b"read\n", b"2\r\nHall\r\n"),
    ("at", "Hall @../outside", "READ", b"unr\n", b"2\r\nHall\r\n"),
    ("at_folder", "Hall @a/b", "READ", b"unr\n", b"2\r\nHall\r\n"),
    ("object", "Hall KEY/../outside", "key", b"take\nkey\n", b"2\r\nHall\r\n"),
    ("look", "Hall *..", "rock", b"look\nrock\n", b"2\r\nHall\r\n"),
]


def marker_case(title, items, commands, settings):
    def case():
        with e2e.World() as w:
            w.settings(1, "Hall")
            w.room("Hall", [title, "A hall.", "", "", "", "", "", "", "", "", "", items])
            os.mkdir(w.path("a"))
            with open(w.path("a/b"), "wb") as f:
                f.write(e2e.room_bytes(["Inside a", "In a folder"]))
            r = play(w, commands + b"\n\nq\n")
            assert b"escaped" not in r.out and b"In a folder" not in r.out
            assert w.read("Vorlan.cfg") == settings, w.read("Vorlan.cfg")
    return case


for name, title, items, commands, settings in MARKER_TITLES:
    camp.add(f"marker_naming_outside_{name}", marker_case(title, items, commands, settings))


# --- Names typed to the editor ------------------------------------------------------

def modify(name):
    return (b"modify\nA title\n" + name + b"\nd1\nd2\nd3\nd4\nn\ns\ne\nw\nu\nd\nholds\ny\n")


def editor_name_case(name, code, written):
    """MODIFY files the room under a typed name: names that leave the folder
    or name no file end the run with exit code 4; nothing is written
    outside the folder either way."""
    def case():
        with starter() as w:
            os.mkdir(w.path("Attic"))
            os.mkdir(w.path("a"))
            before = set(w.names())
            r = play(w, modify(name) + b"q\n", code=code)
            if code == 4:
                assert b"Error in Opening File " + name[:20] + b"\n" in r.out, r.out[-300:]
                assert set(w.names()) == before, set(w.names()) ^ before
                assert os.listdir(w.path("a")) == [] and os.listdir(w.path("Attic")) == []
            else:
                new = set(w.names()) - before - {"ITEMLIST"}
                assert new == ({written} if written else set()), new
                if written:
                    lines = w.read(written).split(b"\r\n")
                    assert lines[0] == b"A title" and len(lines) == 13, lines
    return case


EDITOR_NAMES = [
    ("dot_dot", b"..", 4, None), ("dot", b".", 4, None), ("outside", b"../outside", 4, None),
    ("root_file", b"/etc/passwd", 4, None), ("folder_inside", b"a/b", 4, None),
    ("a_directory", b"Attic", 4, None), ("spaces_only", b"   ", 4, None),
    ("two_hundred_chars", b"x" * 200, 0, "x" * 20), ("escape_sequence", b"\x1b[2J", 0, "\x1b[2J"),
    ("empty_goes_to_the_screen", b"", 0, None),
]

for label, name, code, written in EDITOR_NAMES:
    camp.add(f"editor_file_name_{label}", editor_name_case(name, code, written))


# --- Two spellings of one name ---------------------------------------------------

ROOM_ANSWERS = b"\nWalls.\n\n\n\n\nHall\n\n\n\n\ndust\n"


def two_spellings_case(start, twin, script, written, line2):
    """Files whose names differ only in letter case or trailing spaces are
    two files: an edit that reads one and writes the other is written, with
    no word of a change, and the one read is left as it was."""
    def case():
        with e2e.World() as w:
            w.settings(2, start)
            w.room("Hall", ["Hall", "A hall.", "", "", "", "Tower"])
            w.room("Porch", ["Porch", "A porch.", "", "", "", "Tower"])
            w.room("Tower", ["Tower", "A round tower.", "", "", "", "", "Hall"])
            w.room("Cave1", ["Cave1", "A cave.", "", "", "", "", "Hall"])
            w.room(twin, ["The other spelling", "Read by nobody this turn."])
            before = w.snapshot()
            r = play(w, script + b"q\n")
            assert b"was changed by another program" not in r.out, r.out[-400:]
            lines = w.read(written).split(b"\r\n")
            assert lines[1] == line2, lines
            read = "Tower" if start != "Cave1" else "Cave1"
            assert w.read(read) == before[read], f"{read} was written"
    return case


TWO_SPELLINGS = [
    ("modify", "Tower", "TOWER", b"modify\nTOWER\nTOWER" + ROOM_ANSWERS + b"y\n", "TOWER",
     b"Walls."),
    ("modify_trailing_space", "Tower", "TOWER ", b"modify\nT\nTOWER " + ROOM_ANSWERS + b"y\n",
     "TOWER ", b"Walls."),
    ("writebook", "Tower", "TOWER", b"writebook\nTOWER\nPage.\n\n\n\nRoof\ny\n", "TOWER",
     b"Page."),
    ("justlike", "Tower", "TOWER", b"justlike\nm\nTower\nk\nTOWER\n", "TOWER", b"A round tower."),
    # NEXTROOM starts at the room north of the Porch, the Tower.
    ("nextroom_copy", "Porch", "TOWER",
     b"nextroom\nm\nTOWER\nStudy\nStudy" + ROOM_ANSWERS + b"y\n", "TOWER", b"A round tower."),
    ("nextroom_room", "Porch", "TOWER",
     b"nextroom\nm\nStudy\nT\nTOWER" + ROOM_ANSWERS + b"y\n", "TOWER", b"Walls."),
    ("makefive", "Cave1", "CAVE1", b"makefive\nC\nCAVE" + ROOM_ANSWERS + b"y\nk\n", "CAVE1",
     b"Walls. Link #1"),
]

for label, start, twin, script, written, line2 in TWO_SPELLINGS:
    camp.add(f"two_spellings_{label}", two_spellings_case(start, twin, script, written, line2))
