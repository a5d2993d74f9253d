#!/usr/bin/env python3
"""vorlan-map's layout and drawing by the shape of the world.

    bench/map_shapes.py [--build DIR] [--rooms N] [--svg-rooms N] [--shapes hub,chain,...]

Builds worlds of four shapes: a hub (every room leads north to one room), a
chain (east and back west), a square grid (all four ways) and a random
world (three exits a room to rooms chosen by a fixed seed), and measures
the compass layout (`vorlan-map --format=json`, and the DOT it writes) at
100,000 rooms, and `--svg` through Graphviz at 1,000 rooms. Goals: each
layout under 5 s, each picture under 5 s. bench/run.py runs it with the
other goals; alone it prints the same lines and exits 1 when a goal fails.
"""

import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SHAPES = ("hub", "chain", "grid", "random")
OPPOSITE = [1, 0, 3, 2, 5, 4]


def name(i):
    return "Rm%06d" % i


def exits_of(shape, rooms):
    """Each room's six exits (room numbers or None), north to down."""
    exits = [[None] * 6 for _ in range(rooms)]
    if shape == "hub":
        for i in range(1, rooms):
            exits[i][0] = 0
    elif shape == "chain":
        for i in range(rooms - 1):
            exits[i][2] = i + 1
            exits[i + 1][3] = i
    elif shape == "grid":
        side = math.ceil(math.sqrt(rooms))
        for i in range(rooms):
            x, y = i % side, i // side
            for exit, (dx, dy) in enumerate([(0, -1), (0, 1), (1, 0), (-1, 0)]):
                nx, ny = x + dx, y + dy
                j = ny * side + nx
                if 0 <= nx < side and 0 <= ny and j < rooms:
                    exits[i][exit] = j
    else:
        rng = random.Random(28)  # the same world every run
        for i in range(rooms):
            for exit in rng.sample(range(6), 3):
                exits[i][exit] = rng.randrange(rooms)
    return exits


def make_world(path, shape, rooms):
    os.makedirs(path)
    for i, ex in enumerate(exits_of(shape, rooms)):
        lines = ["%s room %d" % (shape.capitalize(), i), "A room of the %s." % shape, "", "", ""]
        lines += [name(e) if e is not None else "" for e in ex] + [""]
        with open(os.path.join(path, name(i)), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("ascii"))
    with open(os.path.join(path, "Vorlan.cfg"), "wb") as f:
        f.write(("1\r\n%s\r\n" % name(0)).encode("ascii"))
    return path


def timed(argv):
    t0 = time.perf_counter()
    p = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - t0, p.returncode, p.stderr.decode("utf-8", "replace")


def map_shapes(report, vorlan_map, root, rooms=100000, svg_rooms=1000, shapes=SHAPES):
    """The goals, through report.goal(name, measured, limit, ok) and
    report.info(text)."""
    for shape in shapes:
        world = make_world(os.path.join(root, "%s-%d" % (shape, rooms)), shape, rooms)
        for mode, args in (("JSON", ["--format=json"]), ("DOT", [])):
            wall, code, err = timed([vorlan_map, *args, world])
            report.goal("vorlan-map %s, %s of %s rooms: time" % (mode, shape, format(rooms, ",")),
                        "%.2f s" % wall, "< 5 s", wall < 5 and code == 0, err.strip()[:80])
        shutil.rmtree(world)
        small = make_world(os.path.join(root, "%s-%d" % (shape, svg_rooms)), shape, svg_rooms)
        if shutil.which("dot"):
            out = os.path.join(root, "map.svg")
            wall, code, err = timed([vorlan_map, "--svg", out, small])
            report.goal("vorlan-map --svg, %s of %s rooms: time" % (shape, format(svg_rooms, ",")),
                        "%.2f s" % wall, "< 5 s", wall < 5 and code == 0, err.strip()[:80])
            if os.path.exists(out):
                os.unlink(out)
        else:
            report.info("Graphviz not installed: --svg is not measured")
        shutil.rmtree(small)


class PrintReport:
    def __init__(self):
        self.failed = 0

    def goal(self, what, measured, limit, ok, detail=""):
        self.failed += not ok
        print("%-52s %12s %12s  %s  %s" % (what, measured, limit, "PASS" if ok else "FAIL", detail),
              flush=True)

    def info(self, text):
        print("    " + text, flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--rooms", type=int, default=100000)
    parser.add_argument("--svg-rooms", type=int, default=1000)
    parser.add_argument("--shapes", default=",".join(SHAPES))
    args = parser.parse_args()
    vorlan_map = os.path.join(os.path.abspath(args.build), "vorlan-map")
    if not os.access(vorlan_map, os.X_OK):
        sys.exit("not built: %s" % vorlan_map)
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    root = tempfile.mkdtemp(prefix="vorlan-shapes-", dir=shm)
    report = PrintReport()
    try:
        map_shapes(report, vorlan_map, root, args.rooms, args.svg_rooms, args.shapes.split(","))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
