"""vorlan-test's goal: 100 walkthroughs of 1,000 inputs over the starter
world, played in one process on one core."""

import os
import subprocess
import tempfile
import time

from worlds import make_starter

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
