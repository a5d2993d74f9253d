"""The cold first game: README's play line run in a fresh copy of the
sources, until the first room shows."""

import os
import shutil
import subprocess
import tempfile
import time

from measure import PROMPT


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
        for name in ("vorlan_tests", "vorlan_with_test_switches", "src/map/vorlan_map_tests",
                     "vorlan-map", "vorlan-test", "src/walk/vorlan_walk_tests",
                     "bench/vorlan_bench", "bench/vorlan_baseline", "bench/vorlan_peak"):
            if os.path.exists(os.path.join(top, "build", name)):
                extra.append(name)
        report.goal("programs besides vorlan the play line builds (%s)" % label, str(len(extra)),
                    "0", not extra, " ".join(extra))
