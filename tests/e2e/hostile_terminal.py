"""Hostile worlds on a terminal: no raw byte of a room reaches it, typed
lines that are no commands, and outside text in error messages shown
with its control bytes as escapes."""

import os
import pty
import select
import subprocess
import time

import e2e
import hostile_common as hc
from hostile_common import OWN_SEQUENCE, PROMPT, Guard, camp, play, starter


# --- Raw bytes on a terminal -------------------------------------------------------

def pty_session(w, steps, timeout=15):
    """Runs the program on a pseudo terminal; each step waits for a text in
    the output and then types bytes. Returns everything it wrote."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(w.dir)
        os.execve(hc.VORLAN, [hc.VORLAN], e2e.base_env(TERM="xterm"))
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
        r = e2e.run(hc.VORLAN, w.dir, b"q\n", args=["-C", HOSTILE_TEXT])
        assert r.code == 2 and b"cannot use folder \\x1B]0;pwned\\x07\\x1B[2J" in r.err, r
        check_error_text(r.err)
        r = e2e.run(hc.VORLAN, w.dir, b"q\n", env=e2e.base_env(VORLAN_NOW="2026-12-24 " + HOSTILE_TEXT))
        assert r.code == 2 and b"VORLAN_NOW is \"2026-12-24 \\x1B]0;pwned" in r.err, r
        check_error_text(r.err)
        assert w.names() == [], "nothing written"
        vorlan_map = e2e.map_program(hc.VORLAN)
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
