"""The worlds the benchmarks run in: rings of rooms of any size, the
starter world, a dark room, and where they are built."""

import ctypes
import os
import subprocess
import time


def room_name(i):
    return "Rm%06d" % i


def room_text(i, rooms):
    nxt = room_name((i + 1) % rooms)
    lines = [
        "Room %d" % i,
        "You are in a long hall with a stone floor worn smooth by many feet.",
        "Tapestries hang on the walls, their colours faded to grey and brown.",
        "A draught comes from somewhere ahead, and a door stands to the north,",
        "another to the south, and an arch opens to the east.",
        nxt.lower(),  # north: another letter case than the file's
        nxt,  # south: as written
        "gone%d" % i,  # east: no such room
        "",
        "",
        "",
        "a lamp, a rope",
    ]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def make_world(path, rooms, start=None):
    """A world of that many rooms linked in a ring, with its settings, log
    and item store, started in its first room (or as start spells it)."""
    os.makedirs(path)
    for i in range(rooms):
        fd = os.open(os.path.join(path, room_name(i)), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, room_text(i, rooms))
        finally:
            os.close(fd)
    files = {
        "Vorlan.cfg": ["1", start or room_name(0)],
        "Vorlan.log": ["New Build on %s." % room_name(0)],
        "ITEMLIST": ["Lamp", ""],
    }
    for name, lines in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(crlf(lines))
    settle(path)
    return path


def world_folder(rooms):
    """Where worlds are built: /dev/shm when it has room for them (a page
    a file), so that a disk's fsync does not stand in for the program's
    own cost; else $TMPDIR."""
    try:
        st = os.statvfs("/dev/shm")
        if st.f_bavail * st.f_frsize > rooms * 4096 * 2 + (1 << 30):
            return "/dev/shm"
    except OSError:
        pass
    return None


def settle(path):
    """Puts the world on disk, so that no writeback runs while it is
    measured, and lets the folder's time settle, as in a world nobody
    edits."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        try:
            ctypes.CDLL(None, use_errno=True).syncfs(fd)
        finally:
            os.close(fd)
    except (OSError, AttributeError):
        pass
    time.sleep(0.05)


def make_starter(vorlan, path, env):
    os.makedirs(path)
    subprocess.run([vorlan], cwd=path, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)
    return path


def make_dark(path):
    """A start room that is dark: its description shown word by word, each
    word held for one pause."""
    os.makedirs(path)
    room = ["Cave DARK", "Water drips from", "the low roof", "of the", "cave.",
            "", "", "", "", "", "", ""]
    with open(os.path.join(path, "Cave"), "wb") as f:
        f.write(crlf(room))
    with open(os.path.join(path, "Vorlan.cfg"), "wb") as f:
        f.write(crlf(["1", "Cave"]))
    return path
