"""Hostile worlds, their files: room files that are no regular files,
bytes no room should hold, lines and sparse holes too long to read
through, and the starter world stopped by what is no room file."""

import errno
import os
import select
import signal
import stat
import subprocess
import time

import e2e
import hostile_common as hc
from hostile_common import BIG, Guard, camp, play, set_exit, starter


# --- Room files that are not regular files --------------------------------

def not_a_file_case(make):
    def case():
        with starter() as w:
            os.remove(w.path("Kitchen"))
            make(w, w.path("Kitchen"))
            # East leads to Kitchen: the player stays, silently.
            r = play(w, b"e\nq\n")
            assert r.out.count(b"You can't go") == 0, r.out[-500:]
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n"
            # As the start room: an empty room, and the run still ends.
            w.settings(5, "Kitchen")
            play(w, b"q\n")
            assert w.read("Vorlan.cfg") == b"6\r\n\r\n", w.read("Vorlan.cfg")
    return case


def make_fifo(w, p):
    os.mkfifo(p)


def make_dir(w, p):
    os.mkdir(p)
    with open(os.path.join(p, "inside"), "wb") as f:
        f.write(b"x")


def make_dev_link(w, p):
    os.symlink("/dev/zero", p)


def make_tty_link(w, p):
    os.symlink("/dev/tty", p)


def make_outside_link(w, p):
    os.symlink(os.path.join(w.root, "outside"), p)


def make_loop_link(w, p):
    os.symlink(os.path.basename(p), p)


def make_device_node(w, p):
    os.mknod(p, stat.S_IFCHR | 0o644, os.makedev(1, 5))  # /dev/zero


for name, make in [("fifo", make_fifo), ("directory", make_dir), ("link_to_dev_zero", make_dev_link),
                   ("link_to_dev_tty", make_tty_link), ("link_outside_the_folder", make_outside_link),
                   ("link_to_itself", make_loop_link), ("device_node", make_device_node)]:
    camp.add(f"room_file_is_a_{name}", not_a_file_case(make))


@camp.case
def settings_log_and_items_that_are_fifos_never_block():
    with starter() as w:
        os.remove(w.path("Vorlan.log"))
        os.mkfifo(w.path("Vorlan.log"))
        os.mkfifo(w.path("Itemlist"))
        r = play(w, b"q\n", code=13)  # the log cannot be appended to
        assert b"WARNING!!! Error in Opening File Vorlan.log" in r.out
        assert w.read("Itemlist") == b"\r\n"  # the store replaced the FIFO
        assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n"
    with e2e.World() as w:
        os.mkfifo(w.path("Vorlan.cfg"))
        # No starter world over what may be a world.
        play(w, b"", code=5,
             err=b"Vorlan.cfg is there but is no regular file that can be read: nothing written.\n")
        assert sorted(os.listdir(w.dir)) == ["Vorlan.cfg"]


@camp.case
def links_are_kept_never_written_through():
    with e2e.World() as w:
        outside = os.path.join(w.root, "outside")
        for name in ("Kitchen", "Vorlan.cfg"):
            os.symlink(outside, w.path(name))
        os.symlink(outside, w.path("Vorlan.log"))
        # The starter world keeps what is there, and the log is not
        # appended to through its link: the run stops with the error (the
        # guard checks that the file outside is as it was).
        play(w, b"", args=["/START"], code=errno.ELOOP, err=b"Runtime error 040 at MakeDummy.\n")
        for name in ("Kitchen", "Vorlan.cfg", "Vorlan.log"):
            assert os.path.islink(w.path(name)), name


# --- Contents ----------------------------------------------------------------

def content_case(data, rows, title=None):
    """A room of these bytes as the start room: the rows 8 on that it shows."""
    def case():
        with e2e.World() as w:
            w.settings(1, "Odd")
            w.write("Odd", data)
            r = play(w, b"?\n\nq\n")
            screens = r.out.split(b"\f")
            room = screens[1].split(b"\n")  # the first room shown
            assert room[7:7 + len(rows)] == [x.encode() for x in rows], room[7:12]
            if title is not None:
                assert (title.encode() + b"\n") in r.out, "title line as shown by ?"
            log = w.read("Vorlan.log")
            first = data.split(b"\x1a")[0]
            if b"\r" not in first and b"\n" not in first:
                assert log.split(b"\r\n")[2] == first[:80], "the log keeps the bytes"
    return case


CONTENTS = [
    ("nul_bytes", b"T\x00itle\r\nA\x00B\x00\r\n\r\n\r\n\r\n", ["A B ", "", "", ""], "T itle"),
    ("high_bytes", bytes([0x54]) + bytes(range(0x80, 0xA0)) + b"\r\n" + bytes(range(0xB0, 0xE0)) + b"\r\n",
     ["░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"], None),
    ("control_bytes", b"\x01\x02\x07\x08\r\n\x1b\x7f\x0b\x0c\r\n", ["←⌂♂♀"], "☺☻•◘"),
    ("lone_cr", b"Title\rOne\rTwo\rThree\rFour\r", ["One", "Two", "Three", "Four"], "Title"),
    ("lone_lf", b"Title\nOne\nTwo\nThree\nFour\n", ["One", "Two", "Three", "Four"], "Title"),
    ("only_a_cr", b"\r", ["", "", "", ""], ""),
    ("only_a_lf", b"\n", ["", "", "", ""], ""),
    ("ctrl_z_first", b"\x1aTitle\r\nOne\r\n", ["", "", "", ""], ""),
    ("ctrl_z_in_line_3", b"Title\r\nOne\r\nTw\x1ao\r\nThree\r\n", ["One", "Tw", "", ""], "Title"),
    ("empty_file", b"", ["", "", "", ""], ""),
    ("window_title_sequence", b"\x1b]0;pwned\x07Hall\r\n\x1b[2JWiped\r\n",
     ["←[2JWiped"], "←]0;pwned•Hall"),
    ("long_line", b"T\r\n" + b"x" * 100 + b"\r\nnext\r\n", ["x" * 80, "next"], "T"),
    ("tabs", b"T\r\na\tb\r\n", ["a       b"], "T"),
]

for name, data, rows, title in CONTENTS:
    camp.add(f"room_content_{name}", content_case(data, rows, title))


def rss_limited_run(w, stdin, limit_mb):
    """A run whose peak memory is reported; fails above limit_mb."""
    guard = Guard(w)
    with open(os.path.join(w.root, "in"), "wb") as f:
        f.write(stdin)
    env = e2e.base_env()
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.chdir(w.dir)
        fd = os.open(os.path.join(w.root, "in"), os.O_RDONLY)
        os.dup2(fd, 0)
        out = os.open(os.devnull, os.O_WRONLY)
        os.dup2(out, 1)
        os.execve(hc.VORLAN, [hc.VORLAN], env)
    while True:
        got, status, usage = os.wait4(pid, os.WNOHANG)
        if got:
            break
        if time.monotonic() - start > 30:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            raise AssertionError("the program read on and on")
        time.sleep(0.01)
    os.remove(os.path.join(w.root, "in"))
    assert os.waitstatus_to_exitcode(status) == 0, status
    assert usage.ru_maxrss < limit_mb * 1024, f"peak memory {usage.ru_maxrss} KiB"
    guard.check()


@camp.case
def a_line_of_many_megabytes_is_never_held_whole():
    with e2e.World() as w:
        w.settings(1, "Huge")
        w.write("Huge", b"Title\r\n" + b"y" * (48 << 20))  # one line of 48 MB, no line end
        rss_limited_run(w, b"q\n", 24)
        assert w.read("Vorlan.log").split(b"\r\n")[2] == b"Title"


@camp.case
def nothing_is_read_past_what_is_needed():
    # Files that end in a sparse tail of 64 GiB of NUL bytes inside the last
    # line the program wants: reading through it would not end in the run's
    # time, so the run ending at all shows that it stopped in time.
    def sparse(w, name, data):
        w.write(name, data)
        with open(w.path(name), "r+b") as f:
            f.truncate(BIG)

    with e2e.World() as w:
        w.settings(1, "Deep")
        sparse(w, "Deep", e2e.room_bytes(["Deep", "Line two", "", "", "", "Beyond"] + [""] * 5
                                         + ["stuff"])[:-2])
        sparse(w, "Beyond", e2e.room_bytes(["Beyond", "More"]))  # lines past the twelfth
        items = b"".join(b"item%d\r\n" % i for i in range(1, 24)) + b"item24"
        sparse(w, "Itemlist", items)
        r = play(w, b"n\nq\n", timeout=60)
        assert b"\nLine two\n" in r.out and b"\nMore\n" in r.out, r.out[-300:]
        assert w.read("Vorlan.cfg") == b"2\r\nBeyond\r\n"
        assert w.read("Itemlist") == items + b"\0" * 74 + b"\r\n\r\n"
    with e2e.World() as w:
        sparse(w, "Vorlan.cfg", b"1\r\nDeep")  # a start position that goes on and on
        w.room("Deep", ["Deep", "Line two"])
        play(w, b"q\n", timeout=60)
        assert w.read("Vorlan.cfg") == b"2\r\n\r\n", w.read("Vorlan.cfg")[:100]


@camp.case
def a_room_whose_first_line_is_a_sparse_64_gib_costs_a_turn_nothing():
    # Line 1 runs through a hole of 64 GiB (printf 'Title ' > Big; truncate
    # -s 64G Big) before its line end: read through, it would take minutes.
    def big(w, name):
        with open(w.path(name), "wb") as f:
            f.write(b"Title ")
            f.seek(BIG)
            f.write(e2e.room_bytes(["", "Beyond the hole", "", "", "", "", "", "", "", "", "", ""]))

    with starter() as w:
        big(w, "Big")
        set_exit(w, "Livingrm", 6, "big")  # north
        r = play(w, b"n\ns\nn\nq\n", timeout=20)
        assert r.out.count(b"\nBeyond the hole\n") == 2, r.out[-300:]
        assert w.read("Vorlan.cfg") == b"2\r\nbig\r\n", w.read("Vorlan.cfg")
    # The same hole before the run counter of the settings file.
    with e2e.World() as w:
        with open(w.path("Vorlan.cfg"), "wb") as f:
            f.seek(BIG)
            f.write(b" 7\r\nBig\r\n")
        big(w, "Big")
        r = play(w, b"q\n", timeout=20)
        assert b"\nBeyond the hole\n" in r.out, r.out[-300:]
        assert w.read("Vorlan.cfg") == b"8\r\nBig\r\n", w.read("Vorlan.cfg")[:100]
    # A signal ends the run at once, saved as Q saves it: sent once the
    # room has been read, with the room as the start room.
    with e2e.World() as w:
        w.settings(1, "Big")
        big(w, "Big")
        p = subprocess.Popen([hc.VORLAN], cwd=w.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=e2e.base_env())
        shown, end = b"", time.monotonic() + 20
        while b"Beyond the hole" not in shown and time.monotonic() < end:
            if select.select([p.stdout], [], [], 0.1)[0]:
                shown += os.read(p.stdout.fileno(), 4096)
        assert b"Beyond the hole" in shown, shown[-300:]
        p.send_signal(signal.SIGTERM)
        try:
            p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            p.communicate()
            raise AssertionError("SIGTERM did not end the run within 20 s") from None
        assert p.returncode == 143, p.returncode
        assert w.read("Vorlan.cfg") == b"2\r\nBig\r\n", w.read("Vorlan.cfg")[:100]


# --- The starter world beside what is no room file ------------------------------------

def starter_blocked_case(name, make, message):
    def case():
        with e2e.World() as w:
            make(w, w.path(name))
            before = sorted(os.listdir(w.dir))
            r = play(w, b"", code=4)
            assert r.out.endswith(message + b"\n"), r.out[-200:]
            assert b"Start files created" not in r.out
            assert all(n in w.names() for n in before)
            assert os.path.lexists(w.path(name)) and not os.path.isfile(w.path(name)) \
                or os.path.islink(w.path(name))
    return case


for label, name, make, message in [
        ("a_folder", "Livingrm", make_dir, b"Error in Opening File LivingRm"),
        ("a_folder_in_other_case", "heaven", make_dir, b"Error in Opening File HEAVEN"),
        ("a_fifo", "Hell", make_fifo, b"Error in Opening File Hell"),
        ("a_link_outside", "DiningRm", make_outside_link, b"Error in Opening File DiningRm"),
        ("a_dangling_link", "Kitchen", lambda w, p: os.symlink("gone", p),
         b"Error in Opening File Kitchen"),
        ("a_device_node", "Livingrm", make_device_node, b"Error in Opening File LivingRm")]:
    camp.add(f"starter_world_stops_at_{label}", starter_blocked_case(name, make, message))
