"""vorlan-map's time and peak memory by world size, on all cores and on
two."""

import math
import shutil
import subprocess
import time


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
