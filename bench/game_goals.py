"""The game's speed goals: a turn against the world's size, the start
against a baseline process, whole runs, no folder listings with exact
names, a turn while the folder changes, a start room in another letter
case, and the first writes at Q."""

import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from measure import PROMPT, Child, WholeRun, baseline_run, interleaved, q_saves, start_to_prompt, timed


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


def first_write(report, vorlan, starter, world, rooms, env, runs):
    t = interleaved([("starter", lambda: q_saves(vorlan, starter, env)),
                     ("big", lambda: q_saves(vorlan, world, env))], runs)
    report.info("the run's first writes (the saves at Q): starter %.2f ms, %s rooms %.2f ms (%.2fx)"
                % (t["starter"] * 1e3, format(rooms, ","), t["big"] * 1e3,
                   t["big"] / t["starter"]))
