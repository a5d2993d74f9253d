"""Faults, the table of write failures: the settings file, the log, the
item store, the editor's room files and the starter world, each made to
fail with RLIMIT_FSIZE, a directory in the file's place or an unprivileged
user; every file the failure does not name stays as it was."""

import os
import subprocess

import e2e
import faults_common as fc
from faults_common import (LINEITEM, MAKEFIVE, NOBODY, PROMPT, RUNTIME, STARTER_ROOMS, as_dir,
                           cfg_written, chain, check_whole, empty, fsize, log_appended, long_room,
                           open_to_nobody, temp_files)


# Each case: a name, how the world is made, how the failure is made, what
# is typed, and what the run must show. "whole" names the files that must
# stay exactly as they were; "written" the files that must be new and how.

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
    w = fc.starter_world()
    try:
        c["make"](w)
        before = w.snapshot()
        args = ["/START"] if c["name"].startswith("starter_switch") else []
        if c["name"].startswith("settings_file_after_p"):
            args = ["/P", "Kitchen"]
        env = e2e.base_env()
        cmd = [fc.VORLAN, *args]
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
        fc.record(c["name"], not why, lost, "; ".join(why) + f"\n  out: ...{out[-200:]!r}")
    finally:
        w.close()
