"""Shared helpers of the end-to-end campaigns: fixture worlds in temporary
folders, runs of the built program, a private tmux server per case, and the
case runner that prints one summary line per campaign."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = b"\r\n"


def program(build_dir):
    """The game in BUILD_DIR, or the one VORLAN_E2E_GAME names (an installed
    /usr/games/vorlan, as the package's tests run it)."""
    path = os.path.abspath(os.environ.get("VORLAN_E2E_GAME") or os.path.join(build_dir, "vorlan"))
    if not os.access(path, os.X_OK):
        raise SystemExit(f"no built program at {path}")
    return path


def map_program(vorlan):
    """vorlan-map beside the game, or the one VORLAN_E2E_MAP names."""
    path = os.path.abspath(os.environ.get("VORLAN_E2E_MAP") or
                           os.path.join(os.path.dirname(vorlan), "vorlan-map"))
    if not os.access(path, os.X_OK):
        raise SystemExit(f"no built program at {path}")
    return path


# The game with the switches only tests use (VORLAN_SLOW_WRITES), built
# beside it by its own target; the release program ignores them.
TEST_SWITCHES = "vorlan_with_test_switches"


def _test_switches(vorlan):
    if os.environ.get("VORLAN_E2E_GAME"):
        return None, f"{vorlan} is an installed program, built without test switches"
    path = os.path.join(os.path.dirname(vorlan), TEST_SWITCHES)
    if not os.access(path, os.X_OK):
        return None, f"no {path} (the build's {TEST_SWITCHES} target)"
    return path, None


def test_switches_program(vorlan):
    """vorlan_with_test_switches beside the game, or None when the campaign
    runs an installed program (VORLAN_E2E_GAME) or the build has none."""
    return _test_switches(vorlan)[0]


def left_out(what, why):
    """Says on standard error that cases were left out, and why."""
    print(f"left out: {what}: {why}", file=sys.stderr)


def left_out_without_test_switches(vorlan, what):
    """left_out() for cases that need test_switches_program(vorlan)."""
    left_out(what, _test_switches(vorlan)[1])


def base_env(**extra):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/tmp"),
        "LANG": "C.UTF-8",
        "VORLAN_WAIT_SCALE": "0",
        "VORLAN_SOUND": "off",
    }
    env.update(extra)
    return env


def room_bytes(lines):
    """Twelve CR LF ended lines; missing lines are empty."""
    lines = [l.encode("latin-1") if isinstance(l, str) else l for l in lines]
    lines = lines + [b""] * (12 - len(lines))
    return b"".join(l + CRLF for l in lines)


def crlf(*lines):
    return b"".join((l.encode("latin-1") if isinstance(l, str) else l) + CRLF for l in lines)


class World:
    """A world folder made by a test, removed afterwards."""

    def __init__(self, prefix="vorlan-e2e-"):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.dir = os.path.join(self.root, "world")
        os.mkdir(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)

    def room(self, name, lines):
        self.write(name, room_bytes(lines))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def names(self):
        return sorted(os.listdir(self.dir))

    def snapshot(self):
        """Every regular file of the folder and its bytes."""
        out = {}
        for n in os.listdir(self.dir):
            p = self.path(n)
            if os.path.isfile(p) and not os.path.islink(p):
                with open(p, "rb") as f:
                    out[n] = f.read()
        return out

    def settings(self, counter, position):
        self.write("Vorlan.cfg", crlf(str(counter), position))

    def starter(self, vorlan):
        r = run(vorlan, self.dir)
        assert r.code == 0 and b"Start files created." in r.out, r
        return r

    def close(self):
        subprocess.run(["chmod", "-R", "u+rwx", self.root], check=False)
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Result:
    def __init__(self, code, out, err):
        self.code, self.out, self.err = code, out, err

    def __repr__(self):
        return f"Result(code={self.code}, err={self.err[-300:]!r}, out=...{self.out[-300:]!r})"


def run(vorlan, cwd, stdin=b"", args=(), env=None, timeout=30, preexec_fn=None, user=None):
    """One run of the built program on piped input."""
    cmd = [vorlan, *args]
    if user:
        cmd = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *cmd]
    p = subprocess.run(cmd, cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=env or base_env(), timeout=timeout,
                       preexec_fn=preexec_fn)
    code = p.returncode if p.returncode >= 0 else 128 - p.returncode
    return Result(code, p.stdout, p.stderr)


def wait_until(predicate, timeout=10.0, what="condition"):
    """Polls until predicate() gives a true value; fails after timeout."""
    end = time.monotonic() + timeout
    delay = 0.005
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(delay)
        delay = min(delay * 1.5, 0.05)


class Tmux:
    """A private tmux server with one pane, 80 by 25 unless told."""

    counter = 0

    def __init__(self, command, cwd, env, size=(80, 25)):
        Tmux.counter += 1
        self.socket = f"vorlan-e2e-{os.getpid()}-{Tmux.counter}"
        self.conf = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
        self.conf.write("set -g status off\nset -g escape-time 0\nset -g history-limit 0\n")
        self.conf.close()
        envargs = []
        for k, v in env.items():
            envargs += ["-e", f"{k}={v}"]
        self.tmux("new-session", "-d", "-x", str(size[0]), "-y", str(size[1]), "-s", "main", "-c", cwd,
                  *envargs, command)

    def tmux(self, *args, check=True):
        p = subprocess.run(["tmux", "-L", self.socket, "-f", self.conf.name, *args],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        if check and p.returncode != 0:
            raise AssertionError(f"tmux {args[0]} failed: {p.stderr.decode(errors='replace')}")
        return p.stdout.decode("utf-8", errors="replace")

    def rows(self):
        """The 25 rows of the pane, trailing blanks dropped."""
        text = self.tmux("capture-pane", "-p", "-t", "main")
        rows = [r.rstrip() for r in text.split("\n")]
        rows = (rows + [""] * 25)[:25]
        return rows

    def row(self, n):
        return self.rows()[n - 1]

    def screen(self):
        return "\n".join(f"{i + 1:2}|{r}" for i, r in enumerate(self.rows()))

    def type(self, text):
        self.tmux("send-keys", "-t", "main", "-l", text)

    def keys(self, *names):
        self.tmux("send-keys", "-t", "main", *names)

    def hex(self, *bytes_):
        self.tmux("send-keys", "-t", "main", "-H", *[f"{b:02x}" for b in bytes_])

    def tty(self):
        return self.tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()

    def wait_row(self, n, predicate, what, timeout=10.0):
        def check():
            r = self.row(n)
            return predicate(r)
        try:
            return wait_until(check, timeout, what)
        except AssertionError as e:
            raise AssertionError(f"{e}\n{self.screen()}") from None

    def wait_text(self, text, timeout=10.0):
        def check():
            return any(text in r for r in self.rows())
        try:
            return wait_until(check, timeout, repr(text))
        except AssertionError as e:
            raise AssertionError(f"{e}\n{self.screen()}") from None

    def close(self):
        self.tmux("kill-server", check=False)
        os.unlink(self.conf.name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Campaign:
    """Runs named cases, reports failures, prints the summary line."""

    def __init__(self, name):
        self.name = name
        self.cases = []
        self.failures = []
        self.extra = {}

    def case(self, fn):
        self.cases.append((fn.__name__, fn))
        return fn

    def add(self, name, fn):
        self.cases.append((name, fn))

    def run(self, *args, only=None):
        for name, fn in self.cases:
            if only and only not in name:
                continue
            try:
                fn(*args)
            except Exception as e:  # noqa: BLE001 - every failure is reported
                self.failures.append(name)
                detail = str(e) if isinstance(e, AssertionError) else traceback.format_exc()
                print(f"FAIL {self.name} / {name}: {detail}", file=sys.stderr)
        ran = len([c for c in self.cases if not only or only in c[0]])
        return ran

    def summary(self, ran, text=None):
        line = text or f"{self.name}: {ran} cases, {len(self.failures)} failures"
        print(line)
        return 1 if self.failures else 0
