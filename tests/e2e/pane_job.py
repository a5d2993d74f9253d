"""Runs one program in the tmux pane as a shell with job control would, but
without putting the terminal modes right itself, so that the test sees the
modes the program left behind.

    pane_job.py PROGRAM [ARGS...]

The program runs in its own process group in the foreground. When it stops
(Ctrl-Z), a line "STOPPED <modes>" is printed and a typed line resumes it
in the foreground, as fg would. When it ends, "END rc=<code> <modes>" is
printed. <modes> is "modes=same" or "modes=changed" (stty -g against the
modes before the start) and the words icanon and echo as stty -a shows them.
"""

import os
import signal
import subprocess
import sys
import time


def modes(before):
    now = subprocess.run(["stty", "-g"], stdout=subprocess.PIPE, text=True).stdout.strip()
    words = subprocess.run(["stty", "-a"], stdout=subprocess.PIPE, text=True).stdout.split()
    shown = [w for w in words if w.strip(";") in ("icanon", "-icanon", "echo", "-echo", "isig", "-isig")]
    return f"modes={'same' if now == before else 'changed'} " + " ".join(shown)


def main():
    argv = sys.argv[1:]
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    signal.signal(signal.SIGTTIN, signal.SIG_IGN)
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTSTP, signal.SIG_IGN)
    before = subprocess.run(["stty", "-g"], stdout=subprocess.PIPE, text=True).stdout.strip()
    tty = sys.stdin.fileno()
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(tty, os.getpid())
        for sig in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGINT, signal.SIGTSTP):
            signal.signal(sig, signal.SIG_DFL)
        os.execv(argv[0], argv)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass
    os.tcsetpgrp(tty, pid)
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        os.tcsetpgrp(tty, os.getpgrp())
        if os.WIFSTOPPED(status):
            print(f"\r\nSTOPPED {modes(before)}", flush=True)
            sys.stdin.readline()
            os.tcsetpgrp(tty, pid)
            os.killpg(pid, signal.SIGCONT)
            continue
        code = os.waitstatus_to_exitcode(status)
        if code < 0:
            code = 128 - code
        break
    # No line end first: the line shows whether the program left the cursor
    # at the start of a line, as a shell's prompt would.
    print(f"END rc={code} {modes(before)}", flush=True)
    time.sleep(3600)


main()
