"""The game's memory over long runs, and the CPU it uses while it waits:
a line read, a key wait, a dark room's pauses, a tune."""

import os
import subprocess
import tempfile
import time

from measure import PROMPT, Child, cpu_seconds, scripted_run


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
