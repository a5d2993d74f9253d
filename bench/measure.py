"""How the benchmarks run the program and measure it: runs to the first
prompt, whole runs, runs interleaved so that both sides see the same
machine, CPU time and peak memory, and the report of the goals."""

import os
import statistics
import subprocess
import tempfile
import time

PROMPT = b"NSEWUDHQ ?: "
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time the process has used so far."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK


class Child:
    """The program on pipes: output is read as it comes."""

    def __init__(self, argv, cwd, env):
        self.p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.out = b""

    def wait_for(self, text, start=0):
        while text not in self.out[start:]:
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the program ended before showing %r" % text)
            self.out += chunk
        return self.out.index(text, start) + len(text)

    def send(self, line):
        self.p.stdin.write(line + b"\n")
        self.p.stdin.flush()

    def kill(self):
        """Ends the child at once; its resource usage."""
        self.p.kill()
        _, _, usage = os.wait4(self.p.pid, 0)
        self.p.returncode = -9
        self.p.stdin.close()
        self.p.stdout.close()
        return usage


def start_to_prompt(vorlan, world, env):
    """Wall and CPU seconds from the start of the program to its first prompt."""
    t0 = time.perf_counter()
    child = Child([vorlan], world, env)
    child.wait_for(PROMPT)
    wall = time.perf_counter() - t0
    usage = child.kill()
    return wall, usage.ru_utime + usage.ru_stime


def baseline_run(baseline, room_file, env):
    t0 = time.perf_counter()
    p = subprocess.Popen([baseline, room_file], env=env, stdout=subprocess.PIPE)
    while os.read(p.stdout.fileno(), 65536):
        pass
    wall = time.perf_counter() - t0
    _, _, usage = os.wait4(p.pid, 0)
    p.returncode = 0
    p.stdout.close()
    return wall, usage.ru_utime + usage.ru_stime


def scripted_run(peak, vorlan, world, env, turns):
    """Peak resident size in KiB of a run of that many turns: walks through
    exits in another letter case, as written and to missing rooms, empty
    lines, and "?" with the key that its can't-go message waits for."""
    commands = [b"n", b"n", b"e", b"s", b"", b"n", b"?\nx", b"n", b"e"]
    script = b"".join(commands[i % len(commands)] + b"\n" for i in range(turns))
    with tempfile.TemporaryFile() as f:
        f.write(script)
        f.seek(0)
        result = subprocess.run([peak, vorlan], cwd=world, env=env, stdin=f,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError("scripted run ended with code %d" % result.returncode)
    return int(result.stderr.split("peak-rss-kib")[-1])


class Report:
    """The table of goals, printed as they are measured."""

    def __init__(self):
        self.rows = []

    def goal(self, name, measured, limit, ok, detail=""):
        self.rows.append((name, measured, limit, "PASS" if ok else "FAIL", detail))
        print("%-52s %12s %12s  %s  %s" % (name, measured, limit, "PASS" if ok else "FAIL", detail),
              flush=True)

    def info(self, text):
        print("    " + text, flush=True)

    def failed(self):
        return [r for r in self.rows if r[3] != "PASS"]


def timed(argv, cwd, env, stdin=b""):
    """Wall seconds of a whole run with that input."""
    t0 = time.perf_counter()
    subprocess.run(argv, cwd=cwd, env=env, input=stdin, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0


def interleaved(cases, runs):
    """Median wall seconds of each case, its runs interleaved with the
    others'. A case is (name, run) where run() returns seconds."""
    times = {name: [] for name, _ in cases}
    for _ in range(runs):
        for name, run in cases:
            times[name].append(run())
    return {name: statistics.median(t) for name, t in times.items()}


class WholeRun:
    """A run from start to Q with one command, the world's settings put
    back first, so that every run starts in the same room."""

    def __init__(self, vorlan, world, env, command):
        self.argv, self.world, self.env = [vorlan], world, env
        self.script = command + b"\nq\n"
        with open(os.path.join(world, "Vorlan.cfg"), "rb") as f:
            self.cfg = f.read()

    def __call__(self):
        with open(os.path.join(self.world, "Vorlan.cfg"), "wb") as f:
            f.write(self.cfg)
        return timed(self.argv, self.world, self.env, self.script)


def q_saves(vorlan, world, env):
    """Seconds from Q to the end of the run: the run's first writes."""
    child = Child([vorlan], world, env)
    child.wait_for(PROMPT)
    t0 = time.perf_counter()
    child.send(b"q")
    child.p.stdin.close()
    while os.read(child.p.stdout.fileno(), 65536):
        pass
    child.p.wait()
    child.p.stdout.close()
    return time.perf_counter() - t0
