#!/usr/bin/env python3
"""Speed and memory of vorlan, each goal with its measured ratio.

    bench/run.py [--build DIR] [--fast | --cold]

Runs the turn benchmark (vorlan_bench) and measures the built program
against vorlan_baseline, a process that only reads one room file and writes
one screen: start to the first prompt, whole runs from start to Q (saves
included) against the same run in the starter world, `cat Vorlan.cfg
Livingrm` and `/bin/true`, a turn while another process keeps changing the
folder, a start room named in another letter case, the saves at Q, peak
memory of long scripted runs (through vorlan_peak, so that the script's own
memory does not count), the CPU time used while the program waits (a line
read, a key wait, the pause of a dark room, a tune), vorlan-map's time
and peak memory by world size, its layout and pictures by the world's
shape (bench/map_shapes.py), vorlan-test's 100 walkthroughs of 1,000
inputs on one core, and the cold first game: README's play line
run from fresh sources on two CPUs (and on all), until the first room
shows. Prints one line per goal, PASS or FAIL, and
exits 1 when any goal fails. Sound is off (VORLAN_SOUND=off) throughout.
Each comparison interleaves its runs, so that both sides see the same
machine.

--fast measures a smaller set (worlds of 10 and 10,000 rooms, short waits)
for CI: it prints the same table and always exits 0, since a shared
machine's noise must not fail a build.

Worlds are built on /dev/shm when it has room (a disk's fsync would measure
the disk, not the program), else under $TMPDIR (else /tmp), and removed
afterwards.
"""

import argparse
import ctypes
import json
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import map_shapes

PROMPT = b"NSEWUDHQ ?: "
TICK = os.sysconf("SC_CLK_TCK")


# ---------------------------------------------------------------- worlds


def room_name(i):
    return "Rm%06d" % i


def room_text(i, rooms):
    nxt = room_name((i + 1) % rooms)
    lines = [
        "Room %d" % i,
        "You are in a long hall with a stone floor worn smooth by many feet.",
        "Tapestries hang on the walls, their colours faded to grey and brown.",
        "A draught comes from somewhere ahead, and a door stands to the north,",
        "another to the south, and an arch opens to the east.",
        nxt.lower(),  # north: another letter case than the file's
        nxt,  # south: as written
        "gone%d" % i,  # east: no such room
        "",
        "",
        "",
        "a lamp, a rope",
    ]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def make_world(path, rooms, start=None):
    """A world of that many rooms linked in a ring, with its settings, log
    and item store, started in its first room (or as start spells it)."""
    os.makedirs(path)
    for i in range(rooms):
        fd = os.open(os.path.join(path, room_name(i)), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, room_text(i, rooms))
        finally:
            os.close(fd)
    files = {
        "Vorlan.cfg": ["1", start or room_name(0)],
        "Vorlan.log": ["New Build on %s." % room_name(0)],
        "ITEMLIST": ["Lamp", ""],
    }
    for name, lines in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(crlf(lines))
    settle(path)
    return path


def world_folder(rooms):
    """Where worlds are built: /dev/shm when it has room for them (a page
    a file), so that a disk's fsync does not stand in for the program's
    own cost; else $TMPDIR."""
    try:
        st = os.statvfs("/dev/shm")
        if st.f_bavail * st.f_frsize > rooms * 4096 * 2 + (1 << 30):
            return "/dev/shm"
    except OSError:
        pass
    return None


def settle(path):
    """Puts the world on disk, so that no writeback runs while it is
    measured, and lets the folder's time settle, as in a world nobody
    edits."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        try:
            ctypes.CDLL(None, use_errno=True).syncfs(fd)
        finally:
            os.close(fd)
    except (OSError, AttributeError):
        pass
    time.sleep(0.05)


def make_starter(vorlan, path, env):
    os.makedirs(path)
    subprocess.run([vorlan], cwd=path, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)
    return path


def make_dark(path):
    """A start room that is dark: its description shown word by word, each
    word held for one pause."""
    os.makedirs(path)
    room = ["Cave DARK", "Water drips from", "the low roof", "of the", "cave.",
            "", "", "", "", "", "", ""]
    with open(os.path.join(path, "Cave"), "wb") as f:
        f.write(crlf(room))
    with open(os.path.join(path, "Vorlan.cfg"), "wb") as f:
        f.write(crlf(["1", "Cave"]))
    return path


# ---------------------------------------------------------------- processes


def cpu_seconds(pid):
    """CPU time the process has used so far."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK


class Child:
    """The program on pipes: output is read as it comes."""

    def __init__(self, argv, cwd, env):
        self.p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.out = b""

    def wait_for(self, text, start=0):
        while text not in self.out[start:]:
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the program ended before showing %r" % text)
            self.out += chunk
        return self.out.index(text, start) + len(text)

    def send(self, line):
        self.p.stdin.write(line + b"\n")
        self.p.stdin.flush()

    def kill(self):
        """Ends the child at once; its resource usage."""
        self.p.kill()
        _, _, usage = os.wait4(self.p.pid, 0)
        self.p.returncode = -9
        self.p.stdin.close()
        self.p.stdout.close()
        return usage


def start_to_prompt(vorlan, world, env):
    """Wall and CPU seconds from the start of the program to its first prompt."""
    t0 = time.perf_counter()
    child = Child([vorlan], world, env)
    child.wait_for(PROMPT)
    wall = time.perf_counter() - t0
    usage = child.kill()
    return wall, usage.ru_utime + usage.ru_stime


def baseline_run(baseline, room_file, env):
    t0 = time.perf_counter()
    p = subprocess.Popen([baseline, room_file], env=env, stdout=subprocess.PIPE)
    while os.read(p.stdout.fileno(), 65536):
        pass
    wall = time.perf_counter() - t0
    _, _, usage = os.wait4(p.pid, 0)
    p.returncode = 0
    p.stdout.close()
    return wall, usage.ru_utime + usage.ru_stime


def scripted_run(peak, vorlan, world, env, turns):
    """Peak resident size in KiB of a run of that many turns: walks through
    exits in another letter case, as written and to missing rooms, empty
    lines, and "?" with the key that its can't-go message waits for."""
    commands = [b"n", b"n", b"e", b"s", b"", b"n", b"?\nx", b"n", b"e"]
    script = b"".join(commands[i % len(commands)] + b"\n" for i in range(turns))
    with tempfile.TemporaryFile() as f:
        f.write(script)
        f.seek(0)
        result = subprocess.run([peak, vorlan], cwd=world, env=env, stdin=f,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError("scripted run ended with code %d" % result.returncode)
    return int(result.stderr.split("peak-rss-kib")[-1])


# ---------------------------------------------------------------- report


class Report:
    def __init__(self):
        self.rows = []

    def goal(self, name, measured, limit, ok, detail=""):
        self.rows.append((name, measured, limit, "PASS" if ok else "FAIL", detail))
        print("%-52s %12s %12s  %s  %s" % (name, measured, limit, "PASS" if ok else "FAIL", detail),
              flush=True)

    def info(self, text):
        print("    " + text, flush=True)

    def failed(self):
        return [r for r in self.rows if r[3] != "PASS"]


def per_turn(report, bench, fast):
    sizes = [10, 10000] if fast else [10, 1000, 10000, 100000]
    big = sizes[-1]
    walks = ["case", "exact", "missing"]
    pattern = "^Turn/(%s)/(%s)$" % ("|".join(walks), "|".join(str(s) for s in sizes))
    argv = [bench, "--benchmark_filter=" + pattern, "--benchmark_format=json",
            "--benchmark_repetitions=%d" % (3 if fast else 5),
            "--benchmark_enable_random_interleaving=true",
            "--benchmark_min_time=%s" % ("0.1" if fast else "0.3")]
    result = subprocess.run(argv, check=True, capture_output=True, text=True)
    times = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            times[b["run_name"]] = b["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
    report.info("per-turn CPU time, median of repetitions (us):")
    report.info("%-8s" % "rooms" + "".join("%12s" % w for w in walks))
    for s in sizes:
        report.info("%-8d" % s + "".join("%12.2f" % times["Turn/%s/%d" % (w, s)] for w in walks))
    for walk, what in [("case", "exits in another letter case"), ("missing", "exits to missing rooms")]:
        ratio = times["Turn/%s/%d" % (walk, big)] / times["Turn/%s/10" % walk]
        report.goal("per-turn, %s: %s / 10 rooms" % (what, format(big, ",")),
                    "%.2f" % ratio, "<= 1.5", ratio <= 1.5)


def start_up(report, vorlan, baseline, worlds, env, runs):
    for label, world, room in worlds:
        v_wall, v_cpu, b_wall, b_cpu = [], [], [], []
        for _ in range(runs):  # interleaved, so both see the same machine
            w, c = start_to_prompt(vorlan, world, env)
            v_wall.append(w)
            v_cpu.append(c)
            w, c = baseline_run(baseline, os.path.join(world, room), env)
            b_wall.append(w)
            b_cpu.append(c)
        wall = statistics.median(v_wall) / statistics.median(b_wall)
        cpu = statistics.mean(v_cpu) / statistics.mean(b_cpu)
        report.info("start, %s: to the prompt %.2f ms (baseline %.2f ms), CPU %.2f ms (baseline %.2f ms)"
                    % (label, statistics.median(v_wall) * 1e3, statistics.median(b_wall) * 1e3,
                       statistics.mean(v_cpu) * 1e3, statistics.mean(b_cpu) * 1e3))
        report.goal("start to first prompt, %s: time / baseline" % label,
                    "%.2f" % wall, "<= 2", wall <= 2)
        report.goal("start to first prompt, %s: CPU / baseline" % label,
                    "%.2f" % cpu, "<= 2", cpu <= 2)


def timed(argv, cwd, env, stdin=b""):
    """Wall seconds of a whole run with that input."""
    t0 = time.perf_counter()
    subprocess.run(argv, cwd=cwd, env=env, input=stdin, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0


def interleaved(cases, runs):
    """Median wall seconds of each case, its runs interleaved with the
    others'. A case is (name, run) where run() returns seconds."""
    times = {name: [] for name, _ in cases}
    for _ in range(runs):
        for name, run in cases:
            times[name].append(run())
    return {name: statistics.median(t) for name, t in times.items()}


class WholeRun:
    """A run from start to Q with one command, the world's settings put
    back first, so that every run starts in the same room."""

    def __init__(self, vorlan, world, env, command):
        self.argv, self.world, self.env = [vorlan], world, env
        self.script = command + b"\nq\n"
        with open(os.path.join(world, "Vorlan.cfg"), "rb") as f:
            self.cfg = f.read()

    def __call__(self):
        with open(os.path.join(self.world, "Vorlan.cfg"), "wb") as f:
            f.write(self.cfg)
        return timed(self.argv, self.world, self.env, self.script)


def whole_runs(report, vorlan, starter, worlds, env, runs):
    """Whole runs by world size against the starter world, and the starter
    world's run and a start with --version against the least a process
    costs."""
    cases = [("starter", WholeRun(vorlan, starter, env, b"e")),
             ("cat", lambda: timed(["cat", "Vorlan.cfg", "Livingrm"], starter, env)),
             ("version", lambda: timed([vorlan, "--version"], starter, env)),
             ("true", lambda: timed(["/bin/true"], starter, env))]
    for rooms, world in worlds:
        cases.append((rooms, WholeRun(vorlan, world, env, b"s")))
    t = interleaved(cases, runs)
    report.info("whole runs (start, one command, Q), median ms: starter %.2f, %s; "
                "cat %.2f, --version %.2f, /bin/true %.2f"
                % (t["starter"] * 1e3,
                   ", ".join("%s rooms %.2f" % (format(r, ","), t[r] * 1e3) for r, _ in worlds),
                   t["cat"] * 1e3, t["version"] * 1e3, t["true"] * 1e3))
    ratio = t["starter"] / t["cat"]
    report.goal("whole run, starter world / cat Vorlan.cfg Livingrm", "%.2f" % ratio, "<= 2",
                ratio <= 2)
    ratio = t["version"] / t["true"]
    # The shared C++ runtime costs the loader about 0.7 ms a start.
    report.goal("vorlan --version / /bin/true", "%.2f" % ratio, "<= 2", ratio <= 2)
    for rooms, _ in worlds:
        ratio = t[rooms] / t["starter"]
        report.goal("whole run, %s rooms / starter world" % format(rooms, ","), "%.2f" % ratio,
                    "<= 1.5", ratio <= 1.5)


def listings(vorlan, world, env):
    """How often a whole run lists the folder (strace), or None without
    strace."""
    strace = shutil.which("strace")
    if not strace:
        return None
    with tempfile.NamedTemporaryFile() as log:
        subprocess.run([strace, "-f", "-e", "trace=getdents64", "-o", log.name, vorlan],
                       cwd=world, env=env, input=b"s\nq\n", stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        lines = open(log.name, errors="replace").read().splitlines()
    # Where tracing is not allowed (some containers) strace traces nothing.
    if not any(line.endswith("+++ exited with 0 +++") for line in lines):
        return None
    return sum("getdents64(" in line for line in lines)


def no_listing(report, vorlan, world, rooms, env):
    calls = listings(vorlan, world, env)
    if calls is None:
        report.info("no strace (or tracing not allowed): the folder listings of a run are not counted")
        return
    report.goal("folder listings of a run, %s rooms, exact names" % format(rooms, ","),
                "%d" % calls, "0", calls == 0)


CHANGER = r"""
import os, sys, time
made = []
i = 0
while True:
    name = "chg%d" % i
    os.close(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644))
    made.append(name)
    if len(made) > 20:
        os.unlink(made.pop(0))
    i += 1
    time.sleep(0.003)
"""


def changing_folder(report, vorlan, world, rooms, env, turns, rounds):
    """A turn while another process creates and removes a file every few
    ms, against a turn in the quiet folder. Turns walk exits in another
    letter case, so that every one needs the name index."""
    child = Child([vorlan], world, env)
    at = child.wait_for(PROMPT)
    for _ in range(5):  # the index is built on the first
        child.send(b"n")
        at = child.wait_for(PROMPT, at)

    def block():
        nonlocal at
        times = []
        for _ in range(turns):
            t0 = time.perf_counter()
            child.send(b"n")
            at = child.wait_for(PROMPT, at)
            times.append(time.perf_counter() - t0)
        return times

    # The changer is stopped and let go in turn, so that quiet and busy
    # blocks see the same machine.
    quiet, busy = [], []
    changer = subprocess.Popen([sys.executable, "-c", CHANGER], cwd=world)
    try:
        time.sleep(0.1)
        for _ in range(rounds):
            changer.send_signal(signal.SIGSTOP)
            quiet += block()
            changer.send_signal(signal.SIGCONT)
            time.sleep(0.02)
            busy += block()
    finally:
        changer.kill()
        changer.wait()
        child.kill()
        for name in os.listdir(world):
            if name.startswith("chg"):
                os.unlink(os.path.join(world, name))
    q, b = statistics.median(quiet), statistics.median(busy)
    report.info("a turn, %s rooms: quiet folder %.1f us, folder changing %.1f us (median of %d)"
                % (format(rooms, ","), q * 1e6, b * 1e6, len(quiet)))
    report.goal("a turn, %s rooms: changing folder / quiet" % format(rooms, ","),
                "%.2f" % (b / q), "<= 2", b / q <= 2)


def start_in_other_case(report, vorlan, exact, other, rooms, env, runs):
    t = interleaved([("exact", lambda: start_to_prompt(vorlan, exact, env)[0]),
                     ("other", lambda: start_to_prompt(vorlan, other, env)[0])], runs)
    report.info("first prompt, %s rooms: start room in its own case %.2f ms, in another %.2f ms "
                "(%.2fx; the first lookup in another case lists the folder)"
                % (format(rooms, ","), t["exact"] * 1e3, t["other"] * 1e3, t["other"] / t["exact"]))


def q_saves(vorlan, world, env):
    """Seconds from Q to the end of the run: the run's first writes."""
    child = Child([vorlan], world, env)
    child.wait_for(PROMPT)
    t0 = time.perf_counter()
    child.send(b"q")
    child.p.stdin.close()
    while os.read(child.p.stdout.fileno(), 65536):
        pass
    child.p.wait()
    child.p.stdout.close()
    return time.perf_counter() - t0


def first_write(report, vorlan, starter, world, rooms, env, runs):
    t = interleaved([("starter", lambda: q_saves(vorlan, starter, env)),
                     ("big", lambda: q_saves(vorlan, world, env))], runs)
    report.info("the run's first writes (the saves at Q): starter %.2f ms, %s rooms %.2f ms (%.2fx)"
                % (t["starter"] * 1e3, format(rooms, ","), t["big"] * 1e3,
                   t["big"] / t["starter"]))


def map_tool(report, peak, vorlan_map, worlds, env):
    """vorlan-map --check and its DOT output by world size, with the peak
    memory of each run."""
    results = {}
    for rooms, world in worlds:
        for mode, argv in [("--check", [peak, vorlan_map, "--check", world]),
                           ("DOT", [peak, vorlan_map, world])]:
            t0 = time.perf_counter()
            p = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
            wall = time.perf_counter() - t0
            try:
                kib = int(p.stderr.split("peak-rss-kib")[-1])
            except ValueError:
                kib = -1
            results[mode, rooms] = (wall, kib)
            report.info("vorlan-map %s, %s rooms: %.2f s, peak %.1f MiB (exit %d)"
                        % (mode, format(rooms, ","), wall, kib / 1024, p.returncode))
    big = worlds[-1][0]
    mid = [r for r, _ in worlds if r < big][-1]
    # A small machine: two processors of this one.
    taskset = shutil.which("taskset")
    if taskset:
        t0 = time.perf_counter()
        p = subprocess.run([taskset, "-c", "0,1", vorlan_map, "--check", worlds[-1][1]], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        two = time.perf_counter() - t0
        report.info("vorlan-map --check, %s rooms, on 2 cores (taskset -c 0,1): %.2f s (exit %d)"
                    % (format(big, ","), two, p.returncode))
        report.goal("vorlan-map --check, %s rooms, 2 cores: time" % format(big, ","),
                    "%.2f s" % two, "< 5 s", two < 5)
    else:
        report.info("taskset not found: vorlan-map on 2 cores is not measured")
    for mode in ("--check", "DOT"):
        wall, kib = results[mode, big]
        limit = 3 if mode == "--check" else 5  # on all of this machine's cores
        report.goal("vorlan-map %s, %s rooms: time" % (mode, format(big, ",")), "%.2f s" % wall,
                    "< %d s" % limit, wall < limit)
        report.goal("vorlan-map %s, %s rooms: peak memory" % (mode, format(big, ",")),
                    "%.0f MiB" % (kib / 1024), "< 300 MiB", 0 < kib < 300 * 1024)
        growth = wall / results[mode, mid][0]
        limit = (big / mid) * math.log(big) / math.log(mid) * 1.5  # n log n, with room for noise
        report.goal("vorlan-map %s: time %s / %s rooms" % (mode, format(big, ","), format(mid, ",")),
                    "%.1f" % growth, "<= %.0f" % limit, growth <= limit)


def memory(report, peak, vorlan, world, rooms, env, short, long):
    small = scripted_run(peak, vorlan, world, env, short)
    large = scripted_run(peak, vorlan, world, env, long)
    report.info("peak resident size: %s turns %d KiB, %s turns %d KiB (%s rooms)"
                % (format(short, ","), small, format(long, ","), large, format(rooms, ",")))
    report.goal("memory, %s rooms: peak of %s turns - of %s" % (format(rooms, ","), format(long, ","),
                                                               format(short, ",")),
                "%d KiB" % (large - small), "<= 1024 KiB", large - small <= 1024)
    limit = 16 if rooms <= 100000 else 20
    report.goal("memory: peak of the run, %s rooms" % format(rooms, ","),
                "%.1f MiB" % (large / 1024), "< %d MiB" % limit, large < limit * 1024)


def waits(report, vorlan, starter, dark, env, window, scale, tune_scale):
    limit = 0.01  # of the time waited
    # A line read, at the prompt.
    child = Child([vorlan], starter, env)
    at = child.wait_for(PROMPT)
    c0 = cpu_seconds(child.p.pid)
    time.sleep(window)
    used = cpu_seconds(child.p.pid) - c0
    report.goal("CPU while reading a line (%.1f s)" % window, "%.1f ms" % (used * 1e3),
                "<= %.0f ms" % (window * limit * 1e3), used <= window * limit)
    # A key wait: an empty down exit brings the can't-go message.
    child.send(b"d")
    child.wait_for(b"You can't go there !", at)
    c0 = cpu_seconds(child.p.pid)
    time.sleep(window)
    used = cpu_seconds(child.p.pid) - c0
    report.goal("CPU while waiting for a key (%.1f s)" % window, "%.1f ms" % (used * 1e3),
                "<= %.0f ms" % (window * limit * 1e3), used <= window * limit)
    child.kill()

    # The pauses of a dark room, from its first word to the prompt.
    pause_env = dict(env, VORLAN_WAIT_SCALE=str(scale))
    child = Child([vorlan], dark, pause_env)
    first = child.wait_for(b"Water")
    c0, t0 = cpu_seconds(child.p.pid), time.perf_counter()
    child.wait_for(PROMPT, first)
    used, waited = cpu_seconds(child.p.pid) - c0, time.perf_counter() - t0
    child.kill()
    report.goal("CPU during a dark room's pauses (%.1f s)" % waited, "%.1f ms" % (used * 1e3),
                "<= %.0f ms" % (waited * limit * 1e3), used <= waited * limit)

    # The flute after the help box: 43 seconds at a wait scale of 1.
    tune_env = dict(env, VORLAN_WAIT_SCALE=str(tune_scale))
    with tempfile.TemporaryDirectory(dir=os.path.dirname(dark)) as empty:
        t0 = time.perf_counter()
        p = subprocess.Popen([vorlan, "/?"], cwd=empty, env=tune_env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(p.pid, 0)
        p.returncode = 0
        wall = time.perf_counter() - t0
    used = usage.ru_utime + usage.ru_stime
    report.goal("CPU of \"/?\" with its %.0f-second tune (whole run)" % wall, "%.3f s" % used,
                "< 0.1 s", used < 0.1, "" if tune_scale == 1 else "wait scale %g" % tune_scale)


# ---------------------------------------------------------------- first game


def play_line(readme):
    """The first indented line of README's quick start: the play line."""
    inside = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                inside = line.strip() == "## Quick start"
            elif inside and line.startswith("    "):
                return line[4:].rstrip("\n")
    return None


def fresh_copy(repo, dest):
    """The tracked files of the working tree, as a fresh clone of it would
    have them (uncommitted edits included), without any build."""
    listed = subprocess.run(["git", "-C", repo, "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        return False
    for name in listed.stdout.decode().split("\0"):
        src = os.path.join(repo, name)
        if not name or not os.path.lexists(src):
            continue
        os.makedirs(os.path.join(dest, os.path.dirname(name)), exist_ok=True)
        shutil.copy2(src, os.path.join(dest, name), follow_symlinks=False)
    return True


def cold_first_game(report, repo, cores, limit=None):
    """README's play line in a fresh copy of the sources, on the given
    CPUs, until its first room is shown (Q at the first prompt): the wait
    of someone who has just cloned. The build folder must then hold no
    test or benchmark program."""
    line = play_line(os.path.join(repo, "README.md"))
    if not line:
        report.goal("README's play line found", "none", "one", False)
        return
    label = "%d cores" % len(cores)
    with tempfile.TemporaryDirectory(prefix="vorlan-cold-") as top:
        if not fresh_copy(repo, top):
            report.info("not a git checkout: the cold first game is not measured")
            return
        env = dict(os.environ, VORLAN_WAIT_SCALE="0", VORLAN_SOUND="off")
        load = os.getloadavg()[0]
        t0 = time.perf_counter()
        p = subprocess.run(["bash", "-c", line], cwd=top, env=env, input=b"q\n",
                           capture_output=True, preexec_fn=lambda: os.sched_setaffinity(0, cores))
        wall = time.perf_counter() - t0
        shown = p.returncode == 0 and PROMPT in p.stdout and b"You are in a large Room" in p.stdout
        detail = "load %.1f before" % load
        if limit is None:
            report.info("cold first game, README's play line, %s: %.1f s (%s)" % (label, wall, detail))
        else:
            report.goal("cold first game, README's play line, %s" % label, "%.1f s" % wall,
                        "< %g s" % limit, shown and wall < limit, detail)
        if not shown:
            report.info("the play line did not show the first room (exit %d): %s"
                        % (p.returncode, p.stderr.decode(errors="replace")[-400:]))
        extra = []
        for name in ("vorlan_tests", "src/map/vorlan_map_tests", "vorlan-map", "vorlan-test",
                     "src/walk/vorlan_walk_tests",
                     "bench/vorlan_bench", "bench/vorlan_baseline", "bench/vorlan_peak"):
            if os.path.exists(os.path.join(top, "build", name)):
                extra.append(name)
        report.goal("programs besides vorlan the play line builds (%s)" % label, str(len(extra)),
                    "0", not extra, " ".join(extra))


WALK_CYCLE = [("N", ["A Chandelier lamp hangs", "@DiningRm"]), ("TAKE", ["TAKE WHAT ?: "]),
              ("key", ["You can't take that."]), ("", []), ("READ", []), ("", []),
              ("E", ["@Kitchen"]), ("S", ["!You can't go"]), ("LOOK", []),
              ("computer", ["@Livingrm"])]


def walkthroughs(report, tester, vorlan, env, runs):
    """vorlan-test over a fresh starter world: 100 walkthroughs of 1,000
    inputs each (with checks after most of them), on one core; the best of
    the runs."""
    with tempfile.TemporaryDirectory(prefix="vorlan-walks-") as top:
        starter = make_starter(vorlan, os.path.join(top, "starter"), env)
        paths = []
        lines = []
        for _ in range(100):
            for typed, checks in WALK_CYCLE:
                lines.append("> " + typed if typed else ">")
                lines.extend(checks)
        text = "\n".join(lines) + "\n"
        for i in range(100):
            path = os.path.join(top, "w%03d.walk" % i)
            with open(path, "w") as f:
                f.write(text)
            paths.append(path)
        best, ok, said = None, True, b""
        for _ in range(runs):
            t0 = time.perf_counter()
            p = subprocess.run([tester, starter] + paths, capture_output=True,
                               preexec_fn=lambda: os.sched_setaffinity(0, {min(os.sched_getaffinity(0))}))
            wall = time.perf_counter() - t0
            passed = p.returncode == 0 and p.stdout.endswith(b"100 passed, 0 failed\n")
            if not passed and ok:
                said = p.stdout[:300] + p.stderr[:300]
            ok = ok and passed
            best = wall if best is None else min(best, wall)
        report.goal("vorlan-test, 100 walkthroughs of 1,000 inputs, 1 core", "%.3f s" % best, "< 1 s",
                    ok and best < 1,
                    "" if ok else "the walkthroughs did not all pass: %r" % said)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="the build folder (default: build beside bench/)")
    parser.add_argument("--fast", action="store_true", help="the quick subset; never fails")
    parser.add_argument("--cold", action="store_true",
                        help="only the cold first game (README's play line from fresh sources)")
    args = parser.parse_args()
    repo = os.path.abspath(os.path.join(here, ".."))
    # Two CPUs of those this process may use, as on a small laptop.
    cpus = sorted(os.sched_getaffinity(0))
    two = set(cpus[:2])
    if args.cold:
        report = Report()
        print("%-52s %12s %12s  %s" % ("goal", "measured", "limit", "result"))
        cold_first_game(report, repo, two, 30)
        cold_first_game(report, repo, set(cpus))
        failed = report.failed()
        print("%d of %d goals met" % (len(report.rows) - len(failed), len(report.rows)))
        return 1 if failed else 0

    build = os.path.abspath(args.build)
    vorlan = os.path.join(build, "vorlan")
    bench = os.path.join(build, "bench", "vorlan_bench")
    baseline = os.path.join(build, "bench", "vorlan_baseline")
    peak = os.path.join(build, "bench", "vorlan_peak")
    for path in (vorlan, bench, baseline, peak):
        if not os.access(path, os.X_OK):
            sys.exit("not built: %s (cmake --build %s)" % (path, build))

    vorlan_map = os.path.join(build, "vorlan-map")
    env = dict(os.environ, VORLAN_WAIT_SCALE="0", VORLAN_SOUND="off")
    env.pop("VORLAN_DEBUG", None)
    fast = args.fast
    rooms = 10000 if fast else 100000
    huge = None if fast else 1000000
    report = Report()
    print("%-52s %12s %12s  %s" % ("goal", "measured", "limit", "result"))
    root = tempfile.mkdtemp(prefix="vorlan-run-", dir=world_folder(huge or rooms))
    try:
        per_turn(report, bench, fast)
        starter = make_starter(vorlan, os.path.join(root, "starter"), env)
        tiny = make_world(os.path.join(root, "tiny"), 10)
        big = make_world(os.path.join(root, "big"), rooms)
        dark = make_dark(os.path.join(root, "dark"))
        start_up(report, vorlan, baseline,
                 [("starter world", starter, "Livingrm"),
                  ("%s rooms" % format(rooms, ","), big, room_name(0))],
                 env, 40 if fast else 200)
        sized = [(10, tiny), (rooms, big)]
        if huge:
            sized.append((huge, make_world(os.path.join(root, "huge"), huge)))
        whole_runs(report, vorlan, starter, sized, env, 30 if fast else 100)
        no_listing(report, vorlan, sized[-1][1], sized[-1][0], env)
        changing_folder(report, vorlan, big, rooms, env, 50 if fast else 100, 4 if fast else 10)
        other = make_world(os.path.join(root, "other"), rooms, start=room_name(0).lower())
        start_in_other_case(report, vorlan, big, other, rooms, env, 10 if fast else 40)
        shutil.rmtree(other)
        first_write(report, vorlan, starter, big, rooms, env, 10 if fast else 40)
        memory(report, peak, vorlan, big, rooms, env, 100, 10000 if fast else 100000)
        if huge:
            memory(report, peak, vorlan, sized[-1][1], huge, env, 100, 100000)
        vorlan_test = os.path.join(build, "vorlan-test")
        if os.access(vorlan_test, os.X_OK):
            walkthroughs(report, vorlan_test, vorlan, env, 3 if fast else 10)
        else:
            report.info("vorlan-test not built: its goal is not measured")
        if os.access(vorlan_map, os.X_OK):
            map_tool(report, peak, vorlan_map, sized, env)
            map_shapes.map_shapes(report, vorlan_map, root, 10000 if fast else 100000,
                                  300 if fast else 1000)
        else:
            report.info("vorlan-map not built: its goals are not measured")
        if fast:
            waits(report, vorlan, starter, dark, env, 0.5, 0.25, 0.05)
        else:
            waits(report, vorlan, starter, dark, env, 2.0, 1, 1)
        if fast:
            report.info("cold first game (README's play line): measured in the full run and --cold")
        else:
            cold_first_game(report, repo, two, 30)
            cold_first_game(report, repo, set(cpus))
    finally:
        shutil.rmtree(root, ignore_errors=True)

    failed = report.failed()
    print("%d of %d goals met%s" % (len(report.rows) - len(failed), len(report.rows),
                                     " (fast subset: not a verdict)" if args.fast else ""))
    return 0 if args.fast or not failed else 1


if __name__ == "__main__":
    sys.exit(main())
