"""The menu entry's command line, run as a desktop runs it: unquoted by the
desktop entry rules, in a home folder with nothing of Vorlan in it. The
first start makes the world in the data folder and plays it; a later one
plays the same world; the home folder itself is never written.

    test_desktop.py VORLAN DESKTOP_FILE
"""

import os
import subprocess
import sys
import tempfile


def entry_value(path, key):
    in_entry = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                in_entry = line == "[Desktop Entry]"
            elif in_entry and line.startswith(key + "="):
                return line[len(key) + 1:]
    raise SystemExit(f"{path}: no {key}")


def unescape_string(value):
    """The escapes of a string value: \\s \\n \\t \\r \\\\."""
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1],
                                                                              "\\" + value[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def exec_argv(value):
    """Exec's arguments: blanks part them; inside double quotes a backslash
    keeps ", `, $ and \\ as they are; %% is a %."""
    args, arg, quoted, started, i = [], [], False, False, 0
    while i < len(value):
        c = value[i]
        if quoted:
            if c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
                arg.append(value[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                arg.append(c)
        elif c == '"':
            quoted = started = True
        elif c == " ":
            if started:
                args.append("".join(arg))
            arg, started = [], False
        elif c == "%":
            assert value[i + 1] == "%", f"a field code in Exec: {value}"
            arg.append("%")
            i += 1
            started = True
        else:
            arg.append(c)
            started = True
        i += 1
    assert not quoted, f"an open quote in Exec: {value}"
    if started:
        args.append("".join(arg))
    return args


def main():
    vorlan, desktop = os.path.abspath(sys.argv[1]), sys.argv[2]
    argv = exec_argv(unescape_string(entry_value(desktop, "Exec")))
    with tempfile.TemporaryDirectory() as top:
        home, bin_dir = os.path.join(top, "home"), os.path.join(top, "bin")
        os.mkdir(home)
        os.mkdir(bin_dir)
        os.symlink(vorlan, os.path.join(bin_dir, "vorlan"))
        env = {"HOME": home, "PATH": bin_dir + ":/usr/bin:/bin", "LANG": "C.UTF-8",
               "VORLAN_WAIT_SCALE": "0", "VORLAN_SOUND": "off"}
        world = os.path.join(home, ".local", "share", "vorlan", "world")
        failures = []

        def start(stdin, **extra):
            return subprocess.run(argv, cwd=home, env={**env, **extra}, input=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)

        first = start(b"n\nq\n")
        if first.returncode != 0 or b"NSEWUDHQ ?: " not in first.stdout:
            failures.append(f"the first start did not play: {first}")
        if os.listdir(home) != [".local"]:
            failures.append(f"the home folder was written: {sorted(os.listdir(home))}")
        try:
            with open(os.path.join(world, "Vorlan.cfg"), "rb") as f:
                cfg = f.read()
        except OSError:
            failures.append(f"no world in {world}")
            cfg = b""
        second = start(b"q\n")
        if second.returncode != 0 or b"NSEWUDHQ ?: " not in second.stdout:
            failures.append(f"the second start did not play: {second}")
        if b"Start files created" in second.stdout:
            failures.append("the second start wrote the starter world again")
        # The room the first run walked to is where the second starts.
        if cfg.splitlines()[1:2] == [] or cfg.splitlines()[1].lower() == b"livingrm":
            failures.append(f"the first run's walk north was not saved: {cfg}")
        xdg = os.path.join(top, "data")
        third = start(b"q\n", XDG_DATA_HOME=xdg)
        if third.returncode != 0 or not os.path.isfile(os.path.join(xdg, "vorlan", "world",
                                                                    "Vorlan.cfg")):
            failures.append(f"XDG_DATA_HOME was not taken: {third}")
    for failure in failures:
        print(failure)
    print("desktop entry: " + ("failed" if failures else "the world in the data folder, played"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
