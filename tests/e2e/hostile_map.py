"""Hostile uses of vorlan-map: output files that are links into the world,
limits on processes and memory, lines far longer than any room's. The map
never writes into the world or through a link, and ends with a message and
an exit code, never an abort.

    hostile_map.py BUILD_DIR [CASE-FILTER]
"""

import os
import resource
import subprocess
import sys

import e2e

camp = e2e.Campaign("hostile map")
VORLAN = None
MAP = None
NOBODY = 65534
OUT_OF_MEMORY = b"vorlan-map: not enough memory for this world: Runtime error 203\n"
NO_START = b"vorlan-map: not enough memory to start\n"


def run_map(args, preexec_fn=None, user=None, timeout=60):
    cmd = [MAP, *args]
    if user is not None:
        cmd = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *cmd]
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=e2e.base_env(),
                       timeout=timeout, preexec_fn=preexec_fn)
    r = e2e.Result(p.returncode, p.stdout, p.stderr)
    r.signal = -p.returncode if p.returncode < 0 else 0
    return r


def ring_world(w, rooms):
    """rooms rooms in a ring, each with an exit to a missing room, readable
    by everyone (as the unprivileged runs need)."""
    for i in range(rooms):
        w.room("R%05d" % i, ["Room %d" % i, "A hall.", "", "", "",
                             "R%05d" % ((i + 1) % rooms), "R%05d" % ((i - 1) % rooms),
                             "gone%d" % i])
    w.settings(1, "R00000")
    for d in (w.root, w.dir):
        os.chmod(d, 0o755)


def no_abort(r, where):
    assert r.signal == 0, (where, r.signal, r)
    assert b"terminate called" not in r.err, (where, r)


@camp.case
def the_map_is_never_written_through_a_link():
    with e2e.World() as w:
        w.starter(VORLAN)
        out = os.path.join(w.root, "out")
        os.mkdir(out)
        os.symlink(w.path("Kitchen"), os.path.join(out, "sym.svg"))
        os.symlink(w.path("Fresh.svg"), os.path.join(out, "dangling.png"))
        os.link(w.path("Hell"), os.path.join(out, "hard.pdf"))
        os.symlink(w.dir, os.path.join(out, "world-link"))
        before = w.snapshot()
        for target in ["sym.svg", "dangling.png", "hard.pdf", "world-link/m.svg"]:
            r = run_map(["--svg", os.path.join(out, target), w.dir])
            assert r.code == 2, (target, r)
            assert b" was not written: " in r.err, (target, r)
        r = run_map(["--svg", w.path("map.svg"), w.dir])
        assert r.code == 2, r
        assert w.snapshot() == before
        assert w.names() == sorted(before), w.names()
        assert os.path.islink(os.path.join(out, "sym.svg"))


@camp.case
def a_limit_on_processes_leaves_one_thread_doing_it_all():
    with e2e.World() as w:
        ring_world(w, 12000)
        for args in (["--check"], [], ["--format=json"]):
            free = run_map([*args, w.dir], user=NOBODY)
            limited = run_map([*args, w.dir], user=NOBODY, preexec_fn=lambda: (
                resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))))
            no_abort(limited, args)
            assert (limited.code, limited.out) == (free.code, free.out), (args, limited)
            # Warnings only (exits to missing rooms, one-way exits): no problem.
            assert limited.code == 0, (args, limited)
            assert args != ["--check"] or b" warnings, " in limited.out, (args, limited)


def under_address_space(w, kib, args):
    """A run under RLIMIT_AS of kib KiB: it reports running out (203), or
    says it cannot start (2), or works; never an abort. Below what the
    dynamic loader needs for the shared libraries the program never runs:
    the loader's own message and 127."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kib << 10, kib << 10))
    r = run_map([*args, w.dir], preexec_fn=limit)
    where = (kib, args)
    no_abort(r, where)
    if r.code == 203:
        assert r.err == OUT_OF_MEMORY, (where, r)
    elif r.code == 2:
        assert r.err == NO_START, (where, r)
    elif r.code == 127:
        assert not r.out and not r.err.startswith(b"vorlan-map:"), (where, r)  # the loader's
    else:
        assert r.code == 0, (where, r)  # the ring has warnings, no problem
        assert args != ["--check"] or b" warnings, " in r.out, (where, r)
    return r.code


@camp.case
def memory_exhaustion_is_reported_not_an_abort():
    with e2e.World() as w:
        ring_world(w, 12000)
        for mib in (*range(4, 17), 48, 128, 256):
            for args in (["--check"], []):
                under_address_space(w, mib << 10, args)


@camp.case
def a_small_address_space_never_aborts_the_map():
    # Where the runtime's emergency store for exceptions no longer fits
    # lies a few KiB wide, somewhere between what the loader needs and
    # what the map needs: 1 MiB steps, and 16 KiB steps where starting
    # turns into running.
    with e2e.World() as w:
        ring_world(w, 1100)
        codes = {}
        for mib in range(4, 17):
            for args in (["--check"], [], ["--format=json"]):
                codes[mib << 10, tuple(args)] = under_address_space(w, mib << 10, args)
        started = [kib for (kib, _), code in codes.items() if code != 127]
        low = max(min(started, default=4 << 10) - 1024, 4 << 10)
        for kib in range(low, low + 3 * 1024, 16):
            for args in (["--check"], [], ["--format=json"]):
                under_address_space(w, kib, args)
        assert any(code == 0 for (_, args), code in codes.items() if args == ("--check",)), codes


@camp.case
def check_counts_a_long_line_whole():
    with e2e.World() as w:
        w.starter(VORLAN)
        w.room("Long", ["Long", "x" * 200000, "", "", "", "Livingrm"])
        r = run_map(["--check", w.dir])
        assert b"  warning: Long: line 2 has 200000 characters, over 80\n" in r.out, r.out


def main():
    global VORLAN, MAP
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    VORLAN = e2e.program(build)
    MAP = e2e.map_program(VORLAN)
    only = sys.argv[2] if len(sys.argv) > 2 else None
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    ran = camp.run(only=only)
    return camp.summary(ran)


if __name__ == "__main__":
    sys.exit(main())
