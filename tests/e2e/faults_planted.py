"""Faults from the surroundings: names planted where the writer puts its
temporary files, a room named like one, and a log that another program
holds locked."""

import fcntl
import os
import signal
import time

import e2e
import faults_common as fc
from faults_common import (LINEITEM, PROMPT, finish, start, starter_world, surrounding, temp_files,
                           wait_for)


def planted_at_temporary_names(plant):
    """Names planted at the temporary names the writer once took (the
    process's number after the mark) catch no write and block nothing."""
    def case():
        w = starter_world()
        try:
            outside = os.path.join(w.root, "outside")
            with open(outside, "wb") as f:
                f.write(b"outside\r\n")
            p = start(w)
            wait_for(p, PROMPT)
            planted = [f".{n}.vorlan-tmp-{p.pid}" for n in ("Vorlan.cfg", "ITEMLIST", "Livingrm")]
            for n in planted:
                plant(outside, w.path(n))
            code, out, err = finish(p, LINEITEM)
            assert code == 0, f"exit code {code}: {err!r}"
            assert open(outside, "rb").read() == b"outside\r\n", "a write went outside the folder"
            assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", w.read("Vorlan.cfg")
            assert b"A new third line" in w.read("Livingrm")
            assert w.read("ITEMLIST") == b"\r\n"
            left = sorted(set(temp_files(w)) - set(planted))
            assert not left, f"temporary files left: {left}"
            assert all(os.path.lexists(w.path(n)) for n in planted), "a planted name was removed"
        finally:
            w.close()
    return case


for label, plant in (("hard_links", os.link), ("fifos", lambda outside, p: os.mkfifo(p))):
    surrounding(planted_at_temporary_names(plant)).__name__ = f"{label}_planted_at_temporary_names"


@surrounding
def a_room_named_with_the_temporary_mark_is_a_room():
    w = starter_world()
    try:
        w.room(".a.vorlan-tmp-0", ["Marked room", "Named like a temporary file."])
        lines = w.read("Livingrm").split(b"\r\n")
        lines[5] = b".A.VORLAN-TMP-0"  # north, in another letter case
        w.write("Livingrm", b"\r\n".join(lines))
        r = e2e.run(fc.VORLAN, w.dir, stdin=b"n\nq\n")
        assert r.code == 0, r
        assert b"Named like a temporary file." in r.out, r.out[-300:]
        assert w.read(".a.vorlan-tmp-0").startswith(b"Marked room\r\n"), "the room was removed"
        assert w.read("Vorlan.cfg") == b"2\r\n.A.VORLAN-TMP-0\r\n", w.read("Vorlan.cfg")
    finally:
        w.close()


def hold_lock(w, name):
    fd = os.open(w.path(name), os.O_RDWR)
    fcntl.flock(fd, fcntl.LOCK_EX)
    return fd


@surrounding
def a_log_locked_for_long_is_given_up_and_the_rest_saved():
    w = starter_world()
    try:
        fd = hold_lock(w, "Vorlan.log")
        log = w.read("Vorlan.log")
        p = start(w)
        code, out, err = finish(p, b"q\n")
        os.close(fd)
        assert code == 11, f"exit code {code}: {err!r}"
        assert b"WARNING!!! Error in Opening File Vorlan.log" in out, out[-300:]
        assert w.read("Vorlan.log") == log
        assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n" and w.read("ITEMLIST") == b"\r\n"
    finally:
        w.close()


@surrounding
def a_signal_ends_the_wait_for_a_locked_log():
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        w = starter_world()
        try:
            fd = hold_lock(w, "Vorlan.log")
            log = w.read("Vorlan.log")
            p = start(w)
            wait_for(p, PROMPT)
            p.stdin.write(b"q\n")
            p.stdin.flush()
            # The settings are written just before the log is waited for.
            end = time.monotonic() + 20
            while w.read("Vorlan.cfg") != b"2\r\nLivingRm\r\n":
                assert time.monotonic() < end, "the settings were never written"
                time.sleep(0.01)
            p.send_signal(sig)
            code, out, err = finish(p)
            os.close(fd)
            assert code == 128 + sig, f"{sig.name}: exit code {code}"
            assert w.read("Vorlan.log") == log, sig.name
            assert w.read("ITEMLIST") == b"\r\n", f"{sig.name}: the item store was not saved"
            assert not temp_files(w), temp_files(w)
        finally:
            w.close()
