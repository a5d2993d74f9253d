"""Faults made by kills: runs killed in the middle of their writes, and
runs at once in one world. Both hold each write a little (the test switch
VORLAN_SLOW_WRITES), so they run the test build of the game; the run after
a kill is the game itself."""

import os
import re
import signal
import subprocess
import sys
import time

import e2e
import faults_common as fc
from faults_common import LINEITEM, STARTER_ROOMS, log_appended, log_entries, room_rewritten, temp_files

# Kills in the kill rounds: those aimed at a held write and how many of them
# landed in one; those at a random moment and how many of them did.
aimed = aimed_landed = 0
at_random = random_landed = 0

# --- Kills in the middle of writes -------------------------------------------------

def writes_open(pid, folder):
    """The files the process holds open for writing in the folder: a write
    under way, whether to a named temporary file, an unnamed one (O_TMPFILE,
    seen as "#inode (deleted)") or a file appended in place, each told by
    its name and inode. The program holds none between its writes."""
    found = set()
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return found
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                info = f.read()
        except OSError:
            continue  # closed meanwhile
        m = re.search(r"^flags:\s+([0-7]+)", info, re.M)
        ino = re.search(r"^ino:\s+(\d+)", info, re.M)
        if target.startswith(folder + "/") and m and \
                int(m.group(1), 8) & os.O_ACCMODE in (os.O_WRONLY, os.O_RDWR):
            found.add((target, ino.group(1) if ino else ""))
    return found


def stopped(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t", "Z", "X")
    except (OSError, IndexError):
        return True


def kill_looking(p, folder):
    """Stops the run, looks whether a write of it is under way, and kills it
    where it stands: what it reports is what the kill met."""
    os.kill(p.pid, signal.SIGSTOP)
    while not stopped(p.pid):
        time.sleep(0.0005)
    writing = bool(writes_open(p.pid, folder))
    p.kill()
    return writing


def kill_in_write(p, folder, nth):
    """Kills the run in the middle of its nth write (counted as they are
    seen), or at its end when it makes fewer. Each write is held 15 ms by
    the test hook, so a look every millisecond sees every one, and one that
    follows another at once is told apart by its file; the stop makes sure
    the kill lands while the write is still open."""
    seen = set()
    give_up = time.monotonic() + 20
    while p.poll() is None and time.monotonic() < give_up:
        now = writes_open(p.pid, folder)
        seen |= now
        if now and len(seen) >= nth:
            os.kill(p.pid, signal.SIGSTOP)
            while not stopped(p.pid):
                time.sleep(0.0005)
            if writes_open(p.pid, folder):
                p.kill()
                return True
            os.kill(p.pid, signal.SIGCONT)  # it had just ended: the next one
        time.sleep(0.001)
    p.kill()
    return False


def kill_round(slow, name, make, stdin, args, checks, rounds, rng, again_args=None):
    """Kills runs of slow, the test build, while they write (each write held
    a little by the test hook) and checks every file after each kill: half
    the rounds in the middle of the first, second or third write, half at
    random moments."""
    global aimed, aimed_landed, at_random, random_landed
    env = e2e.base_env(VORLAN_SLOW_WRITES="15")
    for i in range(rounds):
        w = e2e.World()
        try:
            make(w)
            before = w.snapshot()
            folder = os.path.realpath(w.dir)
            p = subprocess.Popen([slow, *args], cwd=w.dir, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            p.stdin.write(stdin)
            p.stdin.close()
            if i % 2 == 0:
                aimed += 1
                aimed_landed += kill_in_write(p, folder, i // 2 % 3 + 1)
            else:
                time.sleep(rng.uniform(0.0, 0.25))
                at_random += 1
                random_landed += kill_looking(p, folder)
            p.wait()
            now = w.snapshot()
            lost = 0
            for n in set(before) | set(now):
                if ".vorlan-tmp-" in n:
                    continue
                old, new = before.get(n), now.get(n)
                if new == old:
                    continue
                check = checks.get(n)
                if new is None or check is None or not check(old, new):
                    lost += 1
                    print(f"  {name}: {n} is neither old nor new: {new[:80] if new else new!r}",
                          file=sys.stderr)
            # The next run ignores what the killed one left and clears it away.
            again = e2e.run(fc.VORLAN, w.dir, stdin=stdin,
                            args=args if again_args is None else again_args)
            why = ""
            if again.code not in (0,) or b"vorlan-tmp" in again.out:
                why = f"the next run: {again}"
            if temp_files(w):
                why += f" temporary files left after the next run: {temp_files(w)}"
            fc.record(f"{name}_kill_{i + 1}", not why, lost, why)
        finally:
            w.close()


def starter_made(w):
    w.starter(fc.VORLAN)


STARTER_FILES = {
    "Vorlan.cfg": lambda o, n: n == b"1\r\nLivingRm\r\n",
    "Vorlan.log": lambda o, n: n == b"New Build on Livingrm.\r\n",
}


def starter_room_ok(o, n):
    return n.count(b"\r\n") == 12


def quit_checks():
    return {"Vorlan.cfg": lambda o, n: n == b"2\r\nLivingRm\r\n",
            "Vorlan.log": log_appended,
            "ITEMLIST": lambda o, n: n == b"\r\n"}


def lineitem_checks():
    return {"Livingrm": lambda o, n: room_rewritten(o, n) and b"A new third line" in n,
            **quit_checks()}


# --- Runs at once --------------------------------------------------------------------

def together(slow, rounds, runs, rng):
    env = e2e.base_env(VORLAN_SLOW_WRITES="3")
    scripts = [b"n\nq\n", b"e\nq\n", b"q\n", b"n\ne\nq\n"]
    for i in range(rounds):
        w = fc.starter_world()
        try:
            ps = [subprocess.Popen([slow], cwd=w.dir, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
                  for _ in range(runs)]
            for p in ps:
                p.stdin.write(rng.choice(scripts))
                p.stdin.close()
            codes = [p.wait(timeout=30) for p in ps]
            why = []
            if codes != [0] * runs:
                why.append(f"exit codes {codes}")
            cfg = w.read("Vorlan.cfg")
            # Runs that overlap read the same counter; a run that starts after
            # another has ended reads that one's.
            m = re.fullmatch(rb"(\d+)\r\n(LivingRm|diningrm|kitchen|Kitchen)\r\n", cfg)
            if not m or not 2 <= int(m.group(1)) <= runs + 1:
                why.append(f"settings {cfg!r}")
            if w.read("ITEMLIST") != b"\r\n":
                why.append("item store")
            log = w.read("Vorlan.log")
            head = b"New Build on Livingrm.\r\n"
            lost = 0
            try:
                assert log.startswith(head)
                n = len(log_entries(log[len(head):]))
                assert n == runs, f"{n} entries for {runs} runs"
            except AssertionError as e:
                why.append(f"log: {e}")
                lost += 1
            if temp_files(w):
                why.append(f"temporary files left: {temp_files(w)}")
            fc.record(f"{runs}_runs_at_once_{i + 1}", not why, lost, "; ".join(why))
        finally:
            w.close()


def run_kills(slow, only, rng):
    """The kill rounds and the runs at once, with slow the test build (None
    when there is none: the cases are left out). The run after a kill
    writes the same files again (the starter world through /START, as the
    folder may already hold a settings file)."""
    kills = [
        ("quit_writes", starter_made, b"q\n", [], quit_checks(), None),
        ("room_write", starter_made, LINEITEM, [], lineitem_checks(), None),
        ("starter_world", lambda w: None, b"", [],
         {**STARTER_FILES, **{r: lambda o, n: starter_room_ok(o, n) for r in STARTER_ROOMS}},
         ["/START"]),
    ]
    kills = [k for k in kills if not only or only in k[0]]
    at_once = not only or only in "runs_at_once"
    if slow is None:
        if kills or at_once:
            e2e.left_out_without_test_switches(fc.VORLAN, "the kills in the middle of writes and"
                                               " the runs at once (they hold each write a little)")
        return
    for name, make, stdin, args, checks, again in kills:
        kill_round(slow, name, make, stdin, args, checks, 8, rng, again)
    if at_once:
        together(slow, 4, 2, rng)
        together(slow, 3, 4, rng)
