"""Faults on a real full disk: a small tmpfs holding the world, where
mounting one is allowed, filled up before the run."""

import os
import subprocess

import e2e
import faults_common as fc
from faults_common import LINEITEM, RUNTIME, cfg_written, check_whole, temp_files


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
        d.w.starter(fc.VORLAN)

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
        e2e.left_out("the full-disk cases", "no tmpfs can be mounted here")
        return
    for name, make, stdin, code, texts, err, allowed in cases:
        d = SmallDisk()
        try:
            make(d)
            before = {k: v for k, v in d.w.snapshot().items() if k != ".filler"}
            r = e2e.run(fc.VORLAN, d.w.dir, stdin=stdin)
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
            fc.record(name, not why, lost, "; ".join(why))
        finally:
            d.close()
