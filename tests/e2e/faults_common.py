"""What the faults campaign's cases share: the program under test, the
tally of faults made and survived, the checks that every file is whole,
the fixture worlds, and runs of the program read as they go."""

import os
import re
import resource
import select
import signal
import subprocess
import sys
import time

import e2e

VORLAN = None  # the game, set by faults.py's main
NOBODY = "65534"
PROMPT = b"NSEWUDHQ ?: "
RUNTIME = re.compile(rb"^Runtime error (\d{3}) at [A-Za-z]+\.\n$")

# The tally that record() keeps and the summary line gives.
injected = 0
survived = 0
files_lost = 0
failures = []


def fsize(limit, ignore_xfsz=True):
    def pre():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        if ignore_xfsz:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    return pre


def temp_files(w):
    return [n for n in os.listdir(w.dir) if ".vorlan-tmp-" in n]


def data_of(b):
    """What a reader sees of a text file: the bytes before any Ctrl-Z."""
    return b.split(b"\x1a")[0]


def log_entries(data):
    """The entries appended to a log: each 8 lines, the last one empty."""
    lines = data.split(b"\r\n")
    assert lines[-1] == b"", "the log does not end with a line end"
    lines = lines[:-1]
    assert len(lines) % 8 == 0, f"a log entry is not whole: {len(lines)} lines"
    entries = [lines[i:i + 8] for i in range(0, len(lines), 8)]
    for e in entries:
        assert e[0].startswith(b"Vorlan v. 6.3 "), e
        assert re.fullmatch(rb"Vorlan Attempt Number -?\d+", e[1]), e
        assert e[7] == b"", e
    return entries


def check_whole(w, before, allowed):
    """Each file of before is unchanged or, when allowed names it, passes its
    check; returns the number of files lost."""
    lost = 0
    now = w.snapshot()
    for name, old in before.items():
        new = now.get(name)
        if new == old:
            continue
        ok = name in allowed and new is not None and allowed[name](old, new)
        if not ok:
            lost += 1
            print(f"  lost: {name}: {old[:60]!r} -> {new[:60] if new is not None else None!r}",
                  file=sys.stderr)
    return lost


def record(name, ok, lost=0, why=""):
    global injected, survived, files_lost
    injected += 1
    files_lost += lost
    if ok and not lost:
        survived += 1
    else:
        failures.append(name)
        print(f"FAIL faults / {name}: {why}", file=sys.stderr)


# Cases of the surroundings (planted names, locks, signals, descriptors,
# memory), each a function that raises when the run went wrong.
SURROUNDINGS = []


def surrounding(fn):
    SURROUNDINGS.append(fn)
    return fn


# --- Worlds ---------------------------------------------------------------------

def starter_world():
    w = e2e.World()
    w.starter(VORLAN)
    return w


def long_room(w):
    """LivingRm rewritten with long lines, so that its file is big."""
    w.room("Livingrm", [" First Room for Example"] + [c * 79 for c in "ABCD"] +
           ["diningrm", "fronhall", "kitchen", "desk", "botland", "", "Computer"])


def open_to_nobody(w, folder_mode=0o755):
    os.chmod(w.root, 0o755)
    os.chmod(w.dir, folder_mode)


LINEITEM = b"lineitem\n\n3\nA new third line\nq\n"
MAKEFIVE = (b"makefive\nCave\nCave\nA damp passage\nd2\nd3\nd4\nn\ns\ne\nw\nu\nd\nrock\ny\n\nq\n")


# How a file written by a run must look.
def cfg_written(old, new):
    return re.fullmatch(rb"-?\d+\r\n[^\r\n]*\r\n", new) is not None


def items_written(old, new):
    return new.endswith(b"\r\n\r\n") or new == b"\r\n"


def log_appended(old, new):
    return new.startswith(data_of(old)) and len(log_entries(new[len(data_of(old)):])) == 1


def room_rewritten(old, new):
    return new.count(b"\r\n") == 12 and new.endswith(b"\r\n")


def as_dir(name):
    def make(w):
        if os.path.exists(w.path(name)):
            os.remove(w.path(name))
        os.mkdir(w.path(name))
        with open(os.path.join(w.path(name), "keep"), "wb") as f:
            f.write(b"kept")
    return make


def chain(*fns):
    def make(w):
        for f in fns:
            f(w)
    return make


def empty(w):
    for n in os.listdir(w.dir):
        p = w.path(n)
        os.rmdir(p) if os.path.isdir(p) else os.remove(p)


STARTER_ROOMS = ["Livingrm", "Heaven", "Hell", "DiningRm", "Kitchen"]


# --- Runs read as they go -------------------------------------------------------

def wait_for(p, text, timeout=20):
    """Reads the run's output until text shows; what was read."""
    seen = b""
    end = time.monotonic() + timeout
    while text not in seen:
        if time.monotonic() > end:
            raise AssertionError(f"no {text!r} in the output: ...{seen[-200:]!r}")
        ready, _, _ = select.select([p.stdout], [], [], 0.2)
        if ready:
            chunk = p.stdout.read1(4096)
            if not chunk:
                raise AssertionError(f"the run ended before {text!r}: ...{seen[-200:]!r}")
            seen += chunk
    return seen


def finish(p, stdin=b"", timeout=20):
    """Sends the rest of the input; the exit code, output and errors, or a
    failure when the run does not end in time."""
    try:
        out, err = p.communicate(stdin, timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        raise AssertionError(f"the run did not end within {timeout} s") from None
    code = p.returncode if p.returncode >= 0 else 128 - p.returncode
    return code, out, err


def start(w, args=(), env=None, **kw):
    return subprocess.Popen([VORLAN, *args], cwd=w.dir, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=env or e2e.base_env(), **kw)
