"""Faults from signals: a Ctrl-C that comes in one read with the lines
after it, at every question of every editor dialogue, and a signal while
the output waits in a full pipe."""

import os
import signal
import subprocess

import e2e
import faults_common as fc
from faults_common import finish, start, starter_world, surrounding, wait_for


def asleep(pid):
    """Blocked in a wait of the kernel's (a read, a write, a poll)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except (OSError, IndexError):
        return False


def wait_asleep(p):
    e2e.wait_until(lambda: asleep(p.pid) or p.poll() is not None, 20, "the run to wait")


ONE_CPU = min(os.sched_getaffinity(0))


def lines_and_signal(p, data, sig):
    """Writes the lines and sends the signal while the run, which waits for
    input on ONE_CPU, cannot take the CPU between the two: the read that
    the lines wake comes back with the signal already there."""
    mask = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {ONE_CPU})
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
    try:
        os.write(p.stdin.fileno(), data)
        p.send_signal(sig)
    finally:
        os.sched_setscheduler(0, os.SCHED_OTHER, os.sched_param(0))
        os.sched_setaffinity(0, mask)


# Every question of every editor dialogue, with an answer that leads to the
# next one, up to the last before anything is written.
ROOM_STEPS = [("Full Name of Room", b"Study"), ("FILE AS... (8 Char)", b"Study"),
              ("Describe (1 of 4)", b"d1"), ("Describe (2 of 4)", b"d2"),
              ("Describe (3 of 4)", b"d3"), ("Describe (4 of 4)", b"d4"),
              ("North to..", b""), ("South to..", b""), ("East to..", b""),
              ("West to..", b""), ("Up to..", b""), ("Down to..", b""),
              ("Room Holds :", b"dust"), ("Is Room OK ?", None)]
DIALOGUE_STEPS = {
    b"ZEEOUT": [("Line1 Dark, Light Toggle", None)],
    b"LINEITEM": [("Line1 Dark, Light Toggle", b"k"), ("Line to Modify:", b"3"),
                  ("The ceiling is flat white", None)],
    b"MODIFY": ROOM_STEPS,
    b"WRITEBOOK": [("This page will be Filed As (8 Char)", b"Page1"),
                   ("Describe Page Line 1 (1 of 4)", b"a"), ("Describe Page Line 2 (2 of 4)", b"b"),
                   ("Describe Page Line 3 (3 of 4)", b"c"), ("Describe Page Line 4 (4 of 4)", b"d"),
                   ("READ TO..", b"Study"), ("Is Page OK ?", None)],
    b"JUSTLIKE": [("Memo:", b"m"), ("Room to Copy", b"kitchen"),
                  ("Line1 Dark, Light Toggle", b"k"), ("Save As File Name(8 Char):", None)],
    b"NEXTROOM": [("Memo:", b"m"), ("Save As File Name(8 Char):", b"Dining2")] + ROOM_STEPS,
    b"MAKEFIVE": [("Full Name of Room", b"Cave"), ("FILE AS... (7 Char)", b"Cave"),
                  ("Temporarily Describe (1 of 4)", b"d1")] + ROOM_STEPS[3:13]
                 + [("Is Basic Room OK ?", b"y"), ("Press a key to continue...", None)],
}


@surrounding
def a_ctrl_c_inside_a_dialogue_keeps_the_lines_read_with_it():
    """Lines that come in the same read as a Ctrl-C inside a dialogue are
    what the prompt after it reads: here E and Q, which end the run in the
    kitchen. The lines come when the run waits for the answer, and the
    signal just after them, at every question of every dialogue."""
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
        os.sched_setscheduler(0, os.SCHED_OTHER, os.sched_param(0))
    except PermissionError:
        e2e.left_out("a_ctrl_c_inside_a_dialogue_keeps_the_lines_read_with_it",
                     "no real-time scheduling here (CAP_SYS_NICE)")
        return
    w = starter_world()
    try:
        e2e.run(fc.VORLAN, w.dir, stdin=b"q\n")  # a played world: the counter at 2
        for command, steps in DIALOGUE_STEPS.items():
            for at in range(len(steps)):
                what = f"{command.decode()} at {steps[at][0]!r}"
                w.settings(2, "LivingRm")
                rooms = {n: d for n, d in w.snapshot().items()
                         if n not in ("Vorlan.cfg", "Vorlan.log", "ITEMLIST")}
                p = start(w, preexec_fn=lambda: os.sched_setaffinity(0, {ONE_CPU}))
                p.stdin.write(command + b"\n" + b"".join(a + b"\n" for _, a in steps[:at]))
                p.stdin.flush()
                wait_for(p, steps[at][0].encode())
                wait_asleep(p)
                lines_and_signal(p, b"E\nQ\n", signal.SIGINT)
                code, out, err = finish(p)
                assert code == 0, f"{what}: exit code {code} {err!r}"
                assert w.read("Vorlan.cfg") == b"3\r\nkitchen\r\n", \
                    f"{what}: the lines after the signal were lost ({w.read('Vorlan.cfg')!r})"
                now = {n: d for n, d in w.snapshot().items()
                       if n not in ("Vorlan.cfg", "Vorlan.log", "ITEMLIST")}
                assert now == rooms, f"{what}: the dialogue wrote {set(now) ^ set(rooms)}"
    finally:
        w.close()


@surrounding
def a_signal_while_the_output_is_blocked_ends_the_run_saved():
    """Standard output a pipe that nobody reads: once it is full the run
    waits in its write. A signal that ends the run ends it there and then,
    saved as Q, with the pipe still full."""
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        w = starter_world()
        try:
            with open(w.path("walks"), "wb") as f:
                f.write(b"n\ns\n" * 4000)
            with open(w.path("walks"), "rb") as walks:
                p = subprocess.Popen([fc.VORLAN], cwd=w.dir, stdin=walks, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=e2e.base_env())

            def blocked():
                # Its input a file, the run has nothing to wait for but the
                # pipe; the kernel names the wait where it can.
                try:
                    with open(f"/proc/{p.pid}/wchan") as f:
                        where = f.read()
                except OSError:
                    where = ""
                return asleep(p.pid) and ("pipe_write" in where or "poll" in where
                                          or where in ("", "0"))
            e2e.wait_until(lambda: blocked() or p.poll() is not None, 20, "the pipe to fill")
            assert p.poll() is None, f"{sig.name}: the run ended by itself"
            p.send_signal(sig)
            try:
                code = p.wait(timeout=20)  # the output is never read
            except subprocess.TimeoutExpired:
                p.kill()
                p.communicate()
                raise AssertionError(f"{sig.name}: the run waited for its output") from None
            code = code if code >= 0 else 128 - code
            p.communicate()
            assert code == 128 + sig, f"{sig.name}: exit code {code}"
            cfg = w.read("Vorlan.cfg")
            assert cfg.startswith(b"2\r\n"), f"{sig.name}: not saved ({cfg!r})"
            assert w.read("ITEMLIST") == b"\r\n", f"{sig.name}: the item store was not saved"
            assert b"Vorlan Attempt Number 1" in w.read("Vorlan.log"), sig.name
        finally:
            w.close()
