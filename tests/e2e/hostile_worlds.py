"""Hostile and broken worlds: fixture folders made here, the built program
run over them. Whatever the folder holds, the program never blocks, never
crashes, never writes outside the folder, never sends a raw control byte
from a file to the terminal, and never reads more of a file than it needs.

    hostile_worlds.py BUILD_DIR [CASE-FILTER]
"""

import errno
import os
import pty
import re
import resource
import select
import signal
import stat
import subprocess
import sys
import time

import e2e

camp = e2e.Campaign("hostile worlds")
VORLAN = None
PROMPT = b"NSEWUDHQ ?: "
# The one control sequence-free pipe output: line ends and form feeds only.
PIPE_CONTROL_OK = {0x0A, 0x0C}
# What the program itself sends to a terminal: clear, home, cursor placement.
OWN_SEQUENCE = re.compile(rb"\x1b\[2J|\x1b\[H|\x1b\[\d{1,2};\d{1,2}H")
BIG = 64 << 30  # a sparse tail: reading through it would take minutes


def system_stamp(path):
    st = os.stat(path)
    return (st.st_size, st.st_mtime_ns, st.st_ino)


class Guard:
    """What the run must leave alone: the folder's surroundings, a file
    outside it, and the system's /etc/passwd."""

    def __init__(self, w):
        self.w = w
        w_outside = os.path.join(w.root, "outside")
        with open(w_outside, "wb") as f:
            f.write(e2e.room_bytes(["Outside room", "You escaped the folder."]))
        self.outside = w_outside
        self.root_names = sorted(os.listdir(w.root))
        self.outside_bytes = open(w_outside, "rb").read()
        self.passwd = system_stamp("/etc/passwd")
        self.tmp_names = set(os.listdir("/tmp"))

    def check(self):
        assert sorted(os.listdir(self.w.root)) == self.root_names, \
            f"something appeared beside the folder: {os.listdir(self.w.root)}"
        assert open(self.outside, "rb").read() == self.outside_bytes, "a file outside was changed"
        assert system_stamp("/etc/passwd") == self.passwd, "/etc/passwd was touched"
        leftovers = [n for n in self.w.names() if ".vorlan-tmp-" in n]
        assert not leftovers, f"temporary files left: {leftovers}"


def check_output(out):
    for i, b in enumerate(out):
        if b < 0x20 and b not in PIPE_CONTROL_OK or b == 0x7F:
            raise AssertionError(f"raw control byte {b:#04x} at {i}: {out[max(0, i - 40):i + 40]!r}")
    out.decode("utf-8")  # every byte shown as a character


def play(w, stdin=b"q\n", args=(), code=0, err=b"", timeout=20):
    """A run on piped input with the common checks; the result."""
    guard = Guard(w)
    try:
        r = e2e.run(VORLAN, w.dir, stdin=stdin, args=args, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program blocked") from None
    assert r.code == code, f"exit code {r.code}, expected {code}: {r}"
    assert r.err == err, f"standard error {r.err!r}"
    check_output(r.out)
    guard.check()
    return r


def shown_rows(out):
    """The rows of the last screen in piped output (after the last form feed)."""
    return out.split(b"\f")[-1].split(b"\n")


def starter():
    w = e2e.World()
    w.starter(VORLAN)
    return w


def set_exit(w, room, line_no, value):
    path = w.path(room)
    lines = open(path, "rb").read().split(b"\r\n")[:12]
    lines[line_no - 1] = value.encode("latin-1") if isinstance(value, str) else value
    w.write(room, b"".join(l + b"\r\n" for l in lines))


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
        os.execve(VORLAN, [VORLAN], env)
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
        p = subprocess.Popen([VORLAN], cwd=w.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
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


# --- Raw bytes on a terminal -------------------------------------------------------

def pty_session(w, steps, timeout=15):
    """Runs the program on a pseudo terminal; each step waits for a text in
    the output and then types bytes. Returns everything it wrote."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(w.dir)
        os.execve(VORLAN, [VORLAN], e2e.base_env(TERM="xterm"))
    out = b""
    end = time.monotonic() + timeout
    pending = list(steps)
    try:
        while True:
            if pending and pending[0][0] in out[pending[0][2] if len(pending[0]) > 2 else 0:]:
                os.write(master, pending.pop(0)[1])
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError(f"the program did not go on: {out[-300:]!r}")
            ready, _, _ = select.select([master], [], [], min(left, 0.2))
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                out += data
    finally:
        try:
            _, status = os.waitpid(pid, 0)
        except ChildProcessError:
            status = 0
        os.close(master)
    assert os.waitstatus_to_exitcode(status) == 0, status
    return out


def terminal_bytes_case(title, lines):
    def case():
        with e2e.World() as w:
            w.settings(1, "Evil")
            w.room("Evil", [title] + lines)
            guard = Guard(w)
            out = pty_session(w, [(PROMPT, b"?\r"), (b"You can't go there", b"x"),
                                  (b"You can't go there", b"q\r")])
            guard.check()
            rest = OWN_SEQUENCE.sub(b"", out)
            for i, b in enumerate(rest):
                if b < 0x20 and b not in (0x0A, 0x0D) or b == 0x7F:
                    raise AssertionError(f"raw byte {b:#04x} reached the terminal: "
                                         f"{rest[max(0, i - 30):i + 30]!r}")
            rest.decode("utf-8")
    return case


TERMINAL_TITLES = [
    ("window_title", b"\x1b]0;pwned\x07Hall", [b"\x1b]2;owned\x1b\\desc"]),
    ("screen_clear", b"\x1b[2J\x1b[HHall", [b"\x1b[3J\x1bc reset"]),
    ("colours_and_bell", b"\x1b[31mRed\x07\x1b[0m", [b"\x9b2J high CSI", b"\x08\x08\x08back"]),
    ("all_control_bytes", bytes(range(0, 0x20)).replace(b"\r", b"").replace(b"\n", b"").replace(b"\x1a", b""),
     [b"\x7f\x1b"]),
]

for name, title, lines in TERMINAL_TITLES:
    camp.add(f"terminal_gets_no_raw_bytes_{name}", terminal_bytes_case(title, lines))


# --- Typed input -----------------------------------------------------------------

@camp.case
def hostile_typed_lines():
    with starter() as w:
        lines = [b"n" * (2 << 20), b"\x00\x00\x00", b"\xff\xfe\xc3", b"\x1b[2J", b"s\x00", b"q"]
        r = play(w, b"\n".join(lines) + b"\n", timeout=30)
        assert w.read("Vorlan.cfg").startswith(b"2\r\n")


# --- The folder itself failing for a while -------------------------------------

NOBODY = "65534"


def stepped_run(w, steps, preexec_fn=None, user=None, timeout=20):
    """A run on piped input, one line at a time: each step is (before,
    line); before() runs once the program waits at that step's prompt, then
    the line is typed. The result once the input has ended."""
    cmd = [VORLAN]
    if user:
        cmd = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *cmd]
    p = subprocess.Popen(cmd, cwd=w.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=e2e.base_env(), preexec_fn=preexec_fn)
    out = b""
    end = time.monotonic() + timeout
    try:
        for i, (before, line) in enumerate(steps):
            while out.count(PROMPT) < i + 1:
                left = end - time.monotonic()
                if left <= 0 or p.poll() is not None and not select.select([p.stdout], [], [], 0)[0]:
                    raise AssertionError(f"no prompt {i + 1}: {out[-300:]!r}")
                if select.select([p.stdout], [], [], min(left, 0.2))[0]:
                    data = os.read(p.stdout.fileno(), 65536)
                    if not data:
                        raise AssertionError(f"output ended before prompt {i + 1}: {out[-300:]!r}")
                    out += data
            if before:
                before()
            p.stdin.write(line + b"\n")
            p.stdin.flush()
        rest, err = p.communicate(timeout=max(1, end - time.monotonic()))
    except BaseException:
        p.kill()
        p.communicate()
        raise
    code = p.returncode if p.returncode >= 0 else 128 - p.returncode
    return e2e.Result(code, out + rest, err)


def garden_world(w):
    """Rooms found only through a listing: neither the exits' spelling nor
    its upper case is the file's name."""
    w.settings(1, "Hall")
    w.room("Hall", ["Hall", "A bare hall.", "", "", "", "garden"])
    w.room("GarDen", ["Garden", "Roses everywhere.", "", "", "", "", "hall"])
    # Settled a while ago, as a world is: a listing's stamp is then kept.
    past = time.time() - 10
    os.utime(w.dir, (past, past))


@camp.case
def a_folder_unreadable_for_one_turn_hides_no_room_afterwards():
    with e2e.World() as w:
        garden_world(w)
        os.chmod(w.root, 0o755)
        for n in [w.dir] + [w.path(n) for n in w.names()]:
            os.chown(n, 65534, 65534)
        # The turn without a listing (the folder changed since the last
        # one, a while ago): the player stays; once the folder reads again,
        # the room is found at once.
        def unreadable():
            w.write("Other", b"x")
            past = time.time() - 5
            os.utime(w.dir, (past, past))
            os.chmod(w.dir, 0o300)

        def readable():
            os.chmod(w.dir, 0o700)

        r = stepped_run(w, [(unreadable, b"n"), (readable, b"n"), (None, b"q")], user=NOBODY)
        assert r.code == 0 and r.err == b"", r
        screens = r.out.split(PROMPT)
        assert b"Roses everywhere." not in screens[1], screens[1][-300:]
        assert b"Roses everywhere." in screens[2], screens[2][-300:]
        assert w.read("Vorlan.cfg") == b"2\r\ngarden\r\n", w.read("Vorlan.cfg")


@camp.case
def four_descriptors_play_and_save_with_the_folder_changing():
    with e2e.World() as w:
        garden_world(w)

        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))

        def changed_by_another_program():
            w.write("Other", b"x")

        # The second listing, after the change, is where a watch would start.
        r = stepped_run(w, [(None, b"n"), (changed_by_another_program, b"s"), (None, b"n"),
                            (None, b"q")], preexec_fn=limit)
        assert r.code == 0 and r.err == b"", r
        screens = r.out.split(PROMPT)
        assert b"A bare hall." in screens[2] and b"Roses everywhere." in screens[3], r.out[-500:]
        assert w.read("Vorlan.cfg") == b"2\r\ngarden\r\n", w.read("Vorlan.cfg")
        check_output(r.out)


# --- Outside text in error messages --------------------------------------------

# A window title, a clear, a C1 CSI as UTF-8 and as a lone byte.
HOSTILE_TEXT = "\x1b]0;pwned\x07\x1b[2J\u009b\udc9b"


def check_error_text(err):
    for b in err:
        assert b >= 0x20 and b != 0x7F or b == 0x0A, f"raw byte {b:#04x} in {err!r}"
    assert b"\x9b" not in err, err
    err.decode("utf-8")


@camp.case
def error_messages_show_control_bytes_as_escapes():
    with e2e.World() as w:
        r = e2e.run(VORLAN, w.dir, b"q\n", args=["-C", HOSTILE_TEXT])
        assert r.code == 2 and b"cannot use folder \\x1B]0;pwned\\x07\\x1B[2J" in r.err, r
        check_error_text(r.err)
        r = e2e.run(VORLAN, w.dir, b"q\n", env=e2e.base_env(VORLAN_NOW="2026-12-24 " + HOSTILE_TEXT))
        assert r.code == 2 and b"VORLAN_NOW is \"2026-12-24 \\x1B]0;pwned" in r.err, r
        check_error_text(r.err)
        assert w.names() == [], "nothing written"
        vorlan_map = e2e.map_program(VORLAN)
        p = subprocess.run([vorlan_map, os.path.join(w.dir, HOSTILE_TEXT)], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=20)
        assert p.returncode == 2 and b"cannot read the folder " in p.stderr, p
        check_error_text(p.stderr)
        for args, said in (([w.dir, HOSTILE_TEXT], b"only one folder can be mapped"),
                           (["-" + HOSTILE_TEXT], b"unknown option -\\x1B]0;pwned")):
            p = subprocess.run([vorlan_map, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=20)
            assert p.returncode == 2 and said in p.stderr, p
            check_error_text(p.stderr)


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


def main():
    global VORLAN
    VORLAN = e2e.program(sys.argv[1] if len(sys.argv) > 1 else "build")
    only = sys.argv[2] if len(sys.argv) > 2 else None
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    ran = camp.run(only=only)
    return camp.summary(ran)


if __name__ == "__main__":
    sys.exit(main())
