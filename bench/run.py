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

The goals live by area beside this file: game_goals.py (the game's
speed), usage_goals.py (its memory and its CPU while it waits),
map_goals.py and map_shapes.py (vorlan-map), walk_goals.py (vorlan-test),
first_game.py (the cold
first game); worlds.py builds the worlds and measure.py runs and times
the programs and prints the report.
"""

import argparse
import os
import shutil
import sys
import tempfile

import first_game
import game_goals
import map_goals
import map_shapes
import usage_goals
import walk_goals
from measure import Report
from worlds import make_dark, make_starter, make_world, room_name, world_folder

HEADER = "%-52s %12s %12s  %s" % ("goal", "measured", "limit", "result")


def parse_args(here):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="the build folder (default: build beside bench/)")
    parser.add_argument("--fast", action="store_true", help="the quick subset; never fails")
    parser.add_argument("--cold", action="store_true",
                        help="only the cold first game (README's play line from fresh sources)")
    return parser.parse_args()


def programs(build):
    """The built programs the goals run; exits when one is not built."""
    found = {"vorlan": os.path.join(build, "vorlan"),
             "bench": os.path.join(build, "bench", "vorlan_bench"),
             "baseline": os.path.join(build, "bench", "vorlan_baseline"),
             "peak": os.path.join(build, "bench", "vorlan_peak")}
    for path in found.values():
        if not os.access(path, os.X_OK):
            sys.exit("not built: %s (cmake --build %s)" % (path, build))
    found["map"] = os.path.join(build, "vorlan-map")
    return found


def game_and_map_goals(report, p, root, env, fast):
    """Every goal of the game and the map in worlds built under root; the
    starter world and the dark room, for the waits."""
    vorlan = p["vorlan"]
    rooms = 10000 if fast else 100000
    huge = None if fast else 1000000
    game_goals.per_turn(report, p["bench"], fast)
    starter = make_starter(vorlan, os.path.join(root, "starter"), env)
    tiny = make_world(os.path.join(root, "tiny"), 10)
    big = make_world(os.path.join(root, "big"), rooms)
    dark = make_dark(os.path.join(root, "dark"))
    game_goals.start_up(report, vorlan, p["baseline"],
                        [("starter world", starter, "Livingrm"),
                         ("%s rooms" % format(rooms, ","), big, room_name(0))],
                        env, 40 if fast else 200)
    sized = [(10, tiny), (rooms, big)]
    if huge:
        sized.append((huge, make_world(os.path.join(root, "huge"), huge)))
    game_goals.whole_runs(report, vorlan, starter, sized, env, 30 if fast else 100)
    game_goals.no_listing(report, vorlan, sized[-1][1], sized[-1][0], env)
    game_goals.changing_folder(report, vorlan, big, rooms, env, 50 if fast else 100, 4 if fast else 10)
    other = make_world(os.path.join(root, "other"), rooms, start=room_name(0).lower())
    game_goals.start_in_other_case(report, vorlan, big, other, rooms, env, 10 if fast else 40)
    shutil.rmtree(other)
    game_goals.first_write(report, vorlan, starter, big, rooms, env, 10 if fast else 40)
    usage_goals.memory(report, p["peak"], vorlan, big, rooms, env, 100, 10000 if fast else 100000)
    if huge:
        usage_goals.memory(report, p["peak"], vorlan, sized[-1][1], huge, env, 100, 100000)
    vorlan_test = os.path.join(os.path.dirname(vorlan), "vorlan-test")
    if os.access(vorlan_test, os.X_OK):
        walk_goals.walkthroughs(report, vorlan_test, vorlan, env, 3 if fast else 10)
    else:
        report.info("vorlan-test not built: its goal is not measured")
    if os.access(p["map"], os.X_OK):
        map_goals.map_tool(report, p["peak"], p["map"], sized, env)
        map_shapes.map_shapes(report, p["map"], root, 10000 if fast else 100000,
                              300 if fast else 1000)
    else:
        report.info("vorlan-map not built: its goals are not measured")
    return starter, dark


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = parse_args(here)
    repo = os.path.abspath(os.path.join(here, ".."))
    # Two CPUs of those this process may use, as on a small laptop.
    cpus = sorted(os.sched_getaffinity(0))
    two = set(cpus[:2])
    if args.cold:
        report = Report()
        print(HEADER)
        first_game.cold_first_game(report, repo, two, 30)
        first_game.cold_first_game(report, repo, set(cpus))
        failed = report.failed()
        print("%d of %d goals met" % (len(report.rows) - len(failed), len(report.rows)))
        return 1 if failed else 0

    build = os.path.abspath(args.build)
    p = programs(build)
    env = dict(os.environ, VORLAN_WAIT_SCALE="0", VORLAN_SOUND="off")
    env.pop("VORLAN_DEBUG", None)
    fast = args.fast
    report = Report()
    print(HEADER)
    root = tempfile.mkdtemp(prefix="vorlan-run-", dir=world_folder(10000 if fast else 1000000))
    try:
        starter, dark = game_and_map_goals(report, p, root, env, fast)
        if fast:
            usage_goals.waits(report, p["vorlan"], starter, dark, env, 0.5, 0.25, 0.05)
        else:
            usage_goals.waits(report, p["vorlan"], starter, dark, env, 2.0, 1, 1)
        if fast:
            report.info("cold first game (README's play line): measured in the full run and --cold")
        else:
            first_game.cold_first_game(report, repo, two, 30)
            first_game.cold_first_game(report, repo, set(cpus))
    finally:
        shutil.rmtree(root, ignore_errors=True)

    failed = report.failed()
    print("%d of %d goals met%s" % (len(report.rows) - len(failed), len(report.rows),
                                     " (fast subset: not a verdict)" if args.fast else ""))
    return 0 if args.fast or not failed else 1


if __name__ == "__main__":
    sys.exit(main())
