"""What the hostile-world campaign's cases share: the program under test,
the guard of what a run must leave alone, and runs on piped input with
the checks every run gets."""

import os
import re
import subprocess

import e2e

camp = e2e.Campaign("hostile worlds")
VORLAN = None  # the game, set by hostile_worlds.py's main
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
