"""Hostile worlds whose folder fails for a while: unreadable for a turn,
changed by another program with four descriptors to play with."""

import os
import resource
import select
import subprocess
import time

import e2e
import hostile_common as hc
from hostile_common import PROMPT, camp, check_output


# --- The folder itself failing for a while -------------------------------------

NOBODY = "65534"


def stepped_run(w, steps, preexec_fn=None, user=None, timeout=20):
    """A run on piped input, one line at a time: each step is (before,
    line); before() runs once the program waits at that step's prompt, then
    the line is typed. The result once the input has ended."""
    cmd = [hc.VORLAN]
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
