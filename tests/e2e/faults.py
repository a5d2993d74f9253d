"""Faults: write failures and kills during every write the program makes,
and two runs in one world at once. Afterwards every file is whole: the old
version or the new one, never a mix, never empty, no entry of the log half.

Write failures are made with RLIMIT_FSIZE, with a directory in the file's
place, or by running the program as an unprivileged user (CI runs as root,
so permission bits alone stop nothing).

    faults.py BUILD_DIR [CASE-FILTER]
"""

import fcntl
import os
import random
import re
import resource
import select
import signal
import subprocess
import sys
import time

import e2e

VORLAN = None
NOBODY = "65534"
PROMPT = b"NSEWUDHQ ?: "
RUNTIME = re.compile(rb"^Runtime error (\d{3}) at [A-Za-z]+\.\n$")

injected = 0
survived = 0
files_lost = 0
failures = []
# Kills in the kill rounds: those aimed at a held write and how many of them
# landed in one; those at a random moment and how many of them did.
aimed = aimed_landed = 0
at_random = random_landed = 0


def fsize(limit, ignore_xfsz=True):
    def pre():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        if ignore_xfsz:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    return pre


def temp_files(w):
    return [n for n in os.listdir(w.dir) if ".vorlan-tmp-" in n]


def data_of(b):
    """What a reader sees of a text file: the bytes before any Ctrl-Z."""
    return b.split(b"\x1a")[0]


def log_entries(data):
    """The entries appended to a log: each 8 lines, the last one empty."""
    lines = data.split(b"\r\n")
    assert lines[-1] == b"", "the log does not end with a line end"
    lines = lines[:-1]
    assert len(lines) % 8 == 0, f"a log entry is not whole: {len(lines)} lines"
    entries = [lines[i:i + 8] for i in range(0, len(lines), 8)]
    for e in entries:
        assert e[0].startswith(b"Vorlan v. 6.3 "), e
        assert re.fullmatch(rb"Vorlan Attempt Number -?\d+", e[1]), e
        assert e[7] == b"", e
    return entries


def check_whole(w, before, allowed):
    """Each file of before is unchanged or, when allowed names it, passes its
    check; returns the number of files lost."""
    lost = 0
    now = w.snapshot()
    for name, old in before.items():
        new = now.get(name)
        if new == old:
            continue
        ok = name in allowed and new is not None and allowed[name](old, new)
        if not ok:
            lost += 1
            print(f"  lost: {name}: {old[:60]!r} -> {new[:60] if new is not None else None!r}",
                  file=sys.stderr)
    return lost


def record(name, ok, lost=0, why=""):
    global injected, survived, files_lost
    injected += 1
    files_lost += lost
    if ok and not lost:
        survived += 1
    else:
        failures.append(name)
        print(f"FAIL faults / {name}: {why}", file=sys.stderr)


# --- Worlds ---------------------------------------------------------------------

def starter_world():
    w = e2e.World()
    w.starter(VORLAN)
    return w


def long_room(w):
    """LivingRm rewritten with long lines, so that its file is big."""
    w.room("Livingrm", [" First Room for Example"] + [c * 79 for c in "ABCD"] +
           ["diningrm", "fronhall", "kitchen", "desk", "botland", "", "Computer"])


def open_to_nobody(w, folder_mode=0o755):
    os.chmod(w.root, 0o755)
    os.chmod(w.dir, folder_mode)


LINEITEM = b"lineitem\n\n3\nA new third line\nq\n"
MAKEFIVE = (b"makefive\nCave\nCave\nA damp passage\nd2\nd3\nd4\nn\ns\ne\nw\nu\nd\nrock\ny\n\nq\n")


# Each case: a name, how the world is made, how the failure is made, what
# is typed, and what the run must show. "whole" names the files that must
# stay exactly as they were; "written" the files that must be new and how.
def cfg_written(old, new):
    return re.fullmatch(rb"-?\d+\r\n[^\r\n]*\r\n", new) is not None


def items_written(old, new):
    return new.endswith(b"\r\n\r\n") or new == b"\r\n"


def log_appended(old, new):
    return new.startswith(data_of(old)) and len(log_entries(new[len(data_of(old)):])) == 1


def room_rewritten(old, new):
    return new.count(b"\r\n") == 12 and new.endswith(b"\r\n")


CASES = []


def case(name, make, stdin, code, out=None, err=b"", method=None, user=None, written=None,
         created=(), absent=(), swap=None):
    CASES.append(dict(name=name, make=make, stdin=stdin, code=code, out=out, err=err,
                      method=method, user=user, written=written or {}, created=created,
                      absent=absent, swap=swap))


def big_log(w):
    w.write("Vorlan.log", b"New Build on Livingrm.\r\n" + b"old entry line\r\n" * 256)


def log_near_limit(w):
    w.write("Vorlan.log", b"New Build on Livingrm.\r\n" + b"x" * 1850 + b"\r\n")


def full_items(w):
    w.write("Itemlist", b"".join(bytes([65 + i % 26]) * 80 + b"\r\n" for i in range(24)) + b"\r\n")


def no_log(w):
    os.remove(w.path("Vorlan.log"))


def as_dir(name):
    def make(w):
        if os.path.exists(w.path(name)):
            os.remove(w.path(name))
        os.mkdir(w.path(name))
        with open(os.path.join(w.path(name), "keep"), "wb") as f:
            f.write(b"kept")
    return make


def chain(*fns):
    def make(w):
        for f in fns:
            f(w)
    return make


nothing = chain()
AFTER_Q = {"Vorlan.cfg": cfg_written}

# The settings file at the end of a run.
case("settings_file_disk_full", nothing, b"q\n", 101, err=b"Runtime error 101 at PutConfig.\n",
     method=fsize(4), absent=["ITEMLIST"])
case("settings_file_disk_full_without_ignoring_sigxfsz", nothing, b"q\n", 101,
     err=b"Runtime error 101 at PutConfig.\n", method=fsize(4, ignore_xfsz=False), absent=["ITEMLIST"])
case("settings_file_unwritable_folder", chain(open_to_nobody), b"q\n", 13,
     err=b"Runtime error 013 at PutConfig.\n", user=NOBODY, absent=["ITEMLIST"])
case("settings_file_turned_into_a_directory", nothing, b"q\n", 21,
     err=b"Runtime error 021 at PutConfig.\n", swap=as_dir("Vorlan.cfg"), absent=["ITEMLIST"])
case("settings_file_after_p_switch_disk_full", nothing, b"q\n", 101,
     err=b"Runtime error 101 at PutConfig.\n", method=fsize(4), absent=["ITEMLIST"])

# A settings file that is there but no regular file: the run stops before
# it writes anything, the starter world least of all.
def cfg_replaced_by(kind):
    def make(w):
        os.rename(w.path("Vorlan.cfg"), os.path.join(w.root, "cfg"))
        if kind == "link":
            os.symlink("../cfg", w.path("Vorlan.cfg"))
        elif kind == "dangling link":
            os.symlink("../gone", w.path("Vorlan.cfg"))
        else:
            os.mkfifo(w.path("Vorlan.cfg"))
        w.write("Kitchen", b"mine\r\n")
    return make


CFG_UNREADABLE = b"Vorlan.cfg is there but is no regular file that can be read: nothing written.\n"
for kind in ("link", "dangling link", "fifo"):
    case("settings_file_is_a_" + kind.replace(" ", "_"), cfg_replaced_by(kind), b"q\n", 5,
         err=CFG_UNREADABLE, absent=["ITEMLIST"])

# The log.
case("log_disk_full", big_log, b"q\n", 101, out=b"WARNING!!! Error in Opening File Vorlan.log",
     method=fsize(2000), written=dict(AFTER_Q), created=["ITEMLIST"])
case("log_entry_only_half_fits", log_near_limit, b"q\n", 101,
     out=b"WARNING!!! Error in Opening File Vorlan.log", method=fsize(2000), written=dict(AFTER_Q),
     created=["ITEMLIST"])
case("log_is_a_directory", as_dir("Vorlan.log"), b"q\n", 21,
     out=b"WARNING!!! Error in Opening File Vorlan.log", written=dict(AFTER_Q), created=["ITEMLIST"])
case("log_not_writable_by_the_user",
     chain(lambda w: open_to_nobody(w, 0o777), lambda w: os.chown(w.path("Vorlan.cfg"), 65534, 65534)),
     b"q\n", 13,
     out=b"WARNING!!! Error in Opening File Vorlan.log", user=NOBODY, written=dict(AFTER_Q),
     created=["ITEMLIST"])

# The item store.
case("item_store_disk_full", chain(full_items, no_log), b"q\n", 101,
     out=b"WARNING!!! Error in writing Itemlist", method=fsize(1000), written=dict(AFTER_Q),
     created=["Vorlan.log"])
case("item_store_is_a_directory", as_dir("ITEMLIST"), b"q\n", 21,
     out=b"WARNING!!! Error in writing Itemlist",
     written={**AFTER_Q, "Vorlan.log": log_appended})
case("item_store_not_writable_by_the_user",
     chain(full_items, lambda w: open_to_nobody(w, 0o1777),
           lambda w: [os.chown(w.path(n), 65534, 65534) for n in ("Vorlan.cfg", "Vorlan.log")]),
     b"q\n", 13, out=b"WARNING!!! Error in writing Itemlist", user=NOBODY,
     written={**AFTER_Q, "Vorlan.log": log_appended})

# A room file written by the editor.
case("room_file_disk_full", long_room, LINEITEM, 4, out=b"Error in Opening File LivingRm",
     method=fsize(300), absent=["ITEMLIST"])
case("room_file_unwritable_folder", chain(open_to_nobody), LINEITEM, 4,
     out=b"Error in Opening File LivingRm", user=NOBODY, absent=["ITEMLIST"])
# A directory put in the room's place after the turn read the room is
# another program's change: the edit is refused, and the run goes on.
case("room_file_turned_into_a_directory", nothing, LINEITEM, 0,
     out=b"File LivingRm was changed by another program since it was read.",
     swap=as_dir("Livingrm"), created=["ITEMLIST"],
     written={"Vorlan.cfg": lambda o, n: n == b"2\r\nLivingRm\r\n", "Vorlan.log": log_appended})
case("five_rooms_with_the_third_a_directory", as_dir("Cave3"), MAKEFIVE, 4,
     out=b"Error in Opening File Cave3", created=["Cave1", "Cave2"], absent=["Cave4", "Cave5"])
case("five_rooms_disk_full", nothing, MAKEFIVE, 4, out=b"Error in Opening File Cave1",
     method=fsize(40), absent=["Cave1", "Cave2", "ITEMLIST"])


# The starter world, in an empty folder or over a world.
def empty(w):
    for n in os.listdir(w.dir):
        p = w.path(n)
        os.rmdir(p) if os.path.isdir(p) else os.remove(p)


STARTER_ROOMS = ["Livingrm", "Heaven", "Hell", "DiningRm", "Kitchen"]
case("starter_settings_disk_full", empty, b"", 101, method=fsize(4), err=RUNTIME,
     absent=["Vorlan.cfg", "Vorlan.log"] + STARTER_ROOMS)
case("starter_log_is_a_directory", chain(empty, as_dir("Vorlan.log")), b"", 21, err=RUNTIME,
     created=["Vorlan.cfg"], absent=STARTER_ROOMS)
case("starter_first_room_disk_full", empty, b"", 4, method=fsize(100),
     out=b"Error in Opening File LivingRm", created=["Vorlan.cfg", "Vorlan.log"],
     absent=["Heaven", "Hell", "DiningRm", "Kitchen"])
# What is there stays: a folder in a room's place stops the world that
# would have a hole there, rooms written by hand are kept.
case("starter_stops_at_a_directory_in_hells_place", chain(empty, as_dir("Hell")), b"", 4,
     out=b"Error in Opening File Hell", created=["Vorlan.cfg", "Vorlan.log", "Livingrm", "Heaven"],
     absent=["DiningRm", "Kitchen"])
case("starter_hell_disk_full_after_rooms_that_are_there",
     chain(empty, lambda w: w.write("Livingrm", b"mine\r\n"), lambda w: w.write("HEAVEN", b"mine\r\n")),
     b"", 4, method=fsize(100), out=b"Error in Opening File Hell",
     created=["Vorlan.cfg", "Vorlan.log"], absent=["Heaven", "Hell", "DiningRm", "Kitchen"])
case("starter_unwritable_folder", chain(empty, open_to_nobody), b"", 13, user=NOBODY, err=RUNTIME,
     absent=["Vorlan.cfg"])
case("starter_switch_over_a_world_disk_full", chain(long_room, lambda w: os.remove(w.path("Kitchen"))),
     b"", 4, method=fsize(100), out=b"Error in Opening File Kitchen",
     written={"Vorlan.log": lambda o, n: n == o + b"New Build on Livingrm.\r\n"}, absent=["Kitchen"])


def run_case(c):
    w = starter_world()
    try:
        c["make"](w)
        before = w.snapshot()
        args = ["/START"] if c["name"].startswith("starter_switch") else []
        if c["name"].startswith("settings_file_after_p"):
            args = ["/P", "Kitchen"]
        env = e2e.base_env()
        cmd = [VORLAN, *args]
        if c["user"]:
            cmd = ["setpriv", f"--reuid={c['user']}", f"--regid={c['user']}", "--clear-groups", *cmd]
        p = subprocess.Popen(cmd, cwd=w.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env, preexec_fn=c["method"])
        if c["swap"]:
            # Made at the first prompt, once the run has read what it reads.
            seen = b""
            while PROMPT not in seen:
                chunk = p.stdout.read1(4096)
                if not chunk:
                    break
                seen += chunk
            c["swap"](w)
            before = w.snapshot()
        out, err = p.communicate(c["stdin"], timeout=30)
        code = p.returncode
        why = []
        if code != c["code"]:
            why.append(f"exit code {code}, expected {c['code']}")
        if isinstance(c["err"], bytes):
            if err != c["err"]:
                why.append(f"standard error {err!r}")
        elif not c["err"].match(err) or int(c["err"].match(err).group(1)) != c["code"]:
            why.append(f"standard error {err!r}")
        if c["out"] and c["out"] not in out:
            why.append(f"no {c['out']!r} in the output")
        for n in c["created"]:
            if not os.path.isfile(w.path(n)) or n in before and w.read(n) == before[n]:
                why.append(f"{n} was not written")
        for n in c["absent"]:
            if n not in before and os.path.exists(w.path(n)):
                why.append(f"{n} was written")
        for n, check in c["written"].items():
            if n in before and (not os.path.isfile(w.path(n)) or not check(before[n], w.read(n))):
                why.append(f"{n} not written as it should be")
        if temp_files(w):
            why.append(f"temporary files left: {temp_files(w)}")
        allowed = dict(c["written"])
        lost = check_whole(w, {k: v for k, v in before.items() if k not in allowed}, {})
        lost += check_whole(w, {k: v for k, v in before.items() if k in allowed}, allowed)
        record(c["name"], not why, lost, "; ".join(why) + f"\n  out: ...{out[-200:]!r}")
    finally:
        w.close()


# --- A real full disk: a small tmpfs, where mounting one is allowed ------------------

class SmallDisk:
    """A 256 KiB tmpfs holding the world folder, filled up by a filler file."""

    def __init__(self):
        self.w = e2e.World()
        self.mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs",
                                       self.w.dir], stderr=subprocess.DEVNULL).returncode == 0

    def fill(self, pages_free=0):
        """Fills the disk to the last page, then frees that many pages."""
        path = self.w.path(".filler")
        fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, b"\0" * 4096) == 4096:
                pass
        except OSError:
            pass
        os.close(fd)
        size = os.path.getsize(path)
        os.truncate(path, max(0, (size // 4096 - pages_free) * 4096))
        return path

    def close(self):
        subprocess.run(["umount", self.w.dir], stderr=subprocess.DEVNULL)
        self.w.close()


def small_disk_cases():
    """Each: a name, how the full world is made, the input, the exit code and
    the texts the run must show; every file there before stays whole."""
    def world(d):
        d.w.starter(VORLAN)

    def settings_full(d):
        world(d)
        d.fill(0)

    def log_half(d):
        world(d)
        # The log's last page has room for part of an entry only, and the
        # settings file keeps its page (a second link), so none is left.
        d.w.write("Vorlan.log", b"New Build on Livingrm.\r\n" + b"x" * (4096 - 26 - 100) + b"\r\n")
        os.link(d.w.path("Vorlan.cfg"), d.w.path(".cfg-link"))
        d.fill(1)

    def room_full(d):
        world(d)
        d.fill(0)

    def starter_full(d):
        d.fill(0)

    return [
        ("small_disk_settings_file", settings_full, b"q\n", 101,
         [], b"Runtime error 101 at PutConfig.\n", {}),
        ("small_disk_log_entry_half_fits", log_half, b"q\n", 101,
         [b"WARNING!!! Error in Opening File Vorlan.log", b"WARNING!!! Error in writing Itemlist"], b"",
         {"Vorlan.cfg": cfg_written}),
        ("small_disk_room_file", room_full, LINEITEM, 4, [b"Error in Opening File LivingRm"], b"", {}),
        ("small_disk_starter_world", starter_full, b"", 101, [], RUNTIME, {}),
    ]


def run_small_disk(only):
    cases = [c for c in small_disk_cases() if not only or only in c[0]]
    if not cases:
        return
    probe = SmallDisk()
    mounted = probe.mounted
    probe.close()
    if not mounted:
        print("  (no tmpfs can be mounted here: the full-disk cases are left out)", file=sys.stderr)
        return
    for name, make, stdin, code, texts, err, allowed in cases:
        d = SmallDisk()
        try:
            make(d)
            before = {k: v for k, v in d.w.snapshot().items() if k != ".filler"}
            r = e2e.run(VORLAN, d.w.dir, stdin=stdin)
            why = []
            if r.code != code:
                why.append(f"exit code {r.code}, expected {code}")
            if isinstance(err, bytes) and r.err != err or not isinstance(err, bytes) and not err.match(r.err):
                why.append(f"standard error {r.err!r}")
            for t in texts:
                if t not in r.out:
                    why.append(f"no {t!r} in the output")
            if temp_files(d.w):
                why.append(f"temporary files left: {temp_files(d.w)}")
            lost = check_whole(d.w, before, allowed)
            record(name, not why, lost, "; ".join(why))
        finally:
            d.close()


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


def kill_round(name, make, stdin, args, checks, rounds, rng, again_args=None):
    """Kills runs while they write (each write held a little by the test
    hook) and checks every file after each kill: half the rounds in the
    middle of the first, second or third write, half at random moments."""
    global aimed, aimed_landed, at_random, random_landed
    env = e2e.base_env(VORLAN_SLOW_WRITES="15")
    for i in range(rounds):
        w = e2e.World()
        try:
            make(w)
            before = w.snapshot()
            folder = os.path.realpath(w.dir)
            p = subprocess.Popen([VORLAN, *args], cwd=w.dir, stdin=subprocess.PIPE,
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
            again = e2e.run(VORLAN, w.dir, stdin=stdin,
                            args=args if again_args is None else again_args)
            why = ""
            if again.code not in (0,) or b"vorlan-tmp" in again.out:
                why = f"the next run: {again}"
            if temp_files(w):
                why += f" temporary files left after the next run: {temp_files(w)}"
            record(f"{name}_kill_{i + 1}", not why, lost, why)
        finally:
            w.close()


def starter_made(w):
    w.starter(VORLAN)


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

def together(rounds, runs, rng):
    env = e2e.base_env(VORLAN_SLOW_WRITES="3")
    scripts = [b"n\nq\n", b"e\nq\n", b"q\n", b"n\ne\nq\n"]
    for i in range(rounds):
        w = starter_world()
        try:
            ps = [subprocess.Popen([VORLAN], cwd=w.dir, stdin=subprocess.PIPE,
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
            record(f"{runs}_runs_at_once_{i + 1}", not why, lost, "; ".join(why))
        finally:
            w.close()


# --- Hostile surroundings: planted names, locks, descriptors, memory ------------------

SURROUNDINGS = []


def surrounding(fn):
    SURROUNDINGS.append(fn)
    return fn


def wait_for(p, text, timeout=20):
    """Reads the run's output until text shows; what was read."""
    seen = b""
    end = time.monotonic() + timeout
    while text not in seen:
        if time.monotonic() > end:
            raise AssertionError(f"no {text!r} in the output: ...{seen[-200:]!r}")
        ready, _, _ = select.select([p.stdout], [], [], 0.2)
        if ready:
            chunk = p.stdout.read1(4096)
            if not chunk:
                raise AssertionError(f"the run ended before {text!r}: ...{seen[-200:]!r}")
            seen += chunk
    return seen


def finish(p, stdin=b"", timeout=20):
    """Sends the rest of the input; the exit code, output and errors, or a
    failure when the run does not end in time."""
    try:
        out, err = p.communicate(stdin, timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        raise AssertionError(f"the run did not end within {timeout} s") from None
    code = p.returncode if p.returncode >= 0 else 128 - p.returncode
    return code, out, err


def start(w, args=(), env=None, **kw):
    return subprocess.Popen([VORLAN, *args], cwd=w.dir, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=env or e2e.base_env(), **kw)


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
        r = e2e.run(VORLAN, w.dir, stdin=b"n\nq\n")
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
        print("  a_ctrl_c_inside_a_dialogue_keeps_the_lines_read_with_it: left out,"
              " no real-time scheduling here (CAP_SYS_NICE)")
        return
    w = starter_world()
    try:
        e2e.run(VORLAN, w.dir, stdin=b"q\n")  # a played world: the counter at 2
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
                p = subprocess.Popen([VORLAN], cwd=w.dir, stdin=walks, stdout=subprocess.PIPE,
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


def wav_header_only(path):
    data = open(path, "rb").read()
    return len(data) == 44 and data.startswith(b"RIFF") and data[8:16] == b"WAVEfmt "


@surrounding
def closed_standard_descriptors_take_no_file():
    # Each: the descriptor closed, Vorlan.cfg, the exit code. Another file
    # given its number would catch the screen's text or the error report.
    for fd, cfg, code in ((0, b"1\r\nLivingRm\r\n", 0), (1, b"1\r\nLivingRm\r\n", 0),
                          (2, b"many\r\nLivingRm\r\n", 106)):
        w = starter_world()
        try:
            w.write("Vorlan.cfg", cfg)
            wav = os.path.join(w.root, "x.wav")
            r = e2e.run(VORLAN, w.dir, stdin=b"q\n", env=e2e.base_env(VORLAN_SOUND=f"wav:{wav}"),
                        preexec_fn=lambda fd=fd: os.close(fd))
            assert r.code == code, f"descriptor {fd}: {r}"
            assert wav_header_only(wav), f"descriptor {fd}: {open(wav, 'rb').read()[:80]!r}"
            if code == 0:
                assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", f"descriptor {fd}"
        finally:
            w.close()


@surrounding
def help_and_version_touch_not_even_the_sound_file():
    w = e2e.World()
    try:
        wav = os.path.join(w.root, "x.wav")
        missing = os.path.join(w.root, "missing.wav")
        with open(wav, "wb") as f:
            f.write(b"keep")
        for args in (["--help"], ["-h"], ["--version"]):
            for target in (wav, missing):
                r = e2e.run(VORLAN, w.dir, args=args, env=e2e.base_env(VORLAN_SOUND=f"wav:{target}"))
                assert r.code == 0 and r.out, r
        assert open(wav, "rb").read() == b"keep", "the sound file was truncated"
        assert not os.path.exists(missing), "a sound file was created"
        assert w.names() == [], w.names()
    finally:
        w.close()


def address_space(limit):
    def pre():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return pre


@surrounding
def running_out_of_memory_is_runtime_error_203():
    # The smallest address space in which the starter world's run ends as
    # it should, found by halving; a world whose names need many megabytes
    # more then cannot be indexed in it, and its run must end in order.
    small = starter_world()
    big = starter_world()
    try:
        def fits(limit):
            r = e2e.run(VORLAN, small.dir, stdin=b"n\nq\n", preexec_fn=address_space(limit))
            return r.code == 0 and r.err == b""
        low, high = 1 << 20, 1 << 30
        assert fits(high), "the starter world does not run in 1 GiB"
        while high - low > 256 << 10:
            mid = (low + high) // 2
            low, high = (low, mid) if fits(mid) else (mid, high)
        # 40,000 names of 200 characters: 8 MB of names alone.
        for i in range(40000):
            open(os.path.join(big.dir, f"{i:06d}" + "x" * 194), "wb").close()
        big.settings(1, "LIVINGRM")  # another letter case: the index is needed
        for extra in (1 << 20, 2 << 20, 4 << 20):
            r = e2e.run(VORLAN, big.dir, stdin=b"q\n", preexec_fn=address_space(high + extra))
            assert r.code == 203, f"{high + extra} bytes: {r}"
            assert re.fullmatch(rb"Runtime error 203 at [A-Za-z]+\.\n", r.err), r.err
        assert big.read("Vorlan.cfg") == b"1\r\nLIVINGRM\r\n", "nothing is saved"
    finally:
        small.close()
        big.close()


def run_surroundings(only):
    for fn in SURROUNDINGS:
        if only and only not in fn.__name__:
            continue
        try:
            fn()
            record(fn.__name__, True)
        except Exception as e:  # noqa: BLE001 - every failure is reported
            record(fn.__name__, False, why=f"{type(e).__name__}: {e}")


def main():
    global VORLAN
    VORLAN = e2e.program(sys.argv[1] if len(sys.argv) > 1 else "build")
    only = sys.argv[2] if len(sys.argv) > 2 else None
    rng = random.Random(int(os.environ.get("VORLAN_FAULT_SEED", "6")))
    for c in CASES:
        if not only or only in c["name"]:
            run_case(c)
    run_small_disk(only)
    run_surroundings(only)
    # The run after a kill writes the same files again (the starter world
    # through /START, as the folder may already hold a settings file).
    kills = [
        ("quit_writes", starter_made, b"q\n", [], quit_checks(), None),
        ("room_write", starter_made, LINEITEM, [], lineitem_checks(), None),
        ("starter_world", lambda w: None, b"", [],
         {**STARTER_FILES, **{r: lambda o, n: starter_room_ok(o, n) for r in STARTER_ROOMS}},
         ["/START"]),
    ]
    for name, make, stdin, args, checks, again in kills:
        if not only or only in name:
            kill_round(name, make, stdin, args, checks, 8, rng, again)
    if not only or only in "runs_at_once":
        together(4, 2, rng)
        together(3, 4, rng)
    print(f"faults: {injected} injected, {survived} survived, {files_lost} files lost"
          f" ({aimed_landed} of {aimed} kills aimed at a write landed in the middle of one,"
          f" {random_landed} of {at_random} at random moments)")
    return 1 if failures or files_lost else 0


if __name__ == "__main__":
    sys.exit(main())
