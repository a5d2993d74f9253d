"""Command history at the play prompt, in a real terminal (tmux): a command
typed, then the up arrow and Enter, runs it again.

    line_history.py PATH-TO-VORLAN
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

VORLAN = os.path.abspath(sys.argv[1])
SOCKET = f"vorlan-history-{os.getpid()}"


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, *args], check=True, capture_output=True,
                          text=True).stdout


def screen():
    return tmux("capture-pane", "-p").splitlines()


def wait_for(test, what):
    deadline = time.time() + 10
    while time.time() < deadline:
        rows = screen()
        if test(rows):
            return rows
        time.sleep(0.05)
    raise SystemExit(f"FAIL: {what}; the screen was:\n" + "\n".join(screen()))


def at_prompt(rows):
    return len(rows) >= 17 and rows[16].startswith("NSEWUDHQ ?:")


def main():
    world = tempfile.mkdtemp(prefix="vorlan-history-")
    try:
        subprocess.run([VORLAN], cwd=world, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, check=True)
        tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", world,
             f"VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off {VORLAN}; sleep 60")
        wait_for(lambda r: at_prompt(r) and r[7].startswith("You are in a large Room"),
                 "the living room at the start")
        tmux("send-keys", "n", "Enter")
        wait_for(lambda r: at_prompt(r) and r[7].startswith("A Chandelier"), "north to the dining room")
        tmux("send-keys", "s", "Enter")
        wait_for(lambda r: at_prompt(r) and r[7].startswith("You are in a large Room"), "back south")
        # Up twice brings back "n"; left and right move in the line without harm.
        tmux("send-keys", "Up", "Up", "Left", "Right", "Enter")
        wait_for(lambda r: at_prompt(r) and r[7].startswith("A Chandelier"), "the recalled n ran again")
        tmux("send-keys", "Up", "Enter")  # the last line: n again, from the dining room to Patio
        tmux("send-keys", "q", "Enter")
        deadline = time.time() + 10
        cfg = os.path.join(world, "Vorlan.cfg")
        while time.time() < deadline:
            with open(cfg, "rb") as f:
                if f.read() == b"2\r\ndiningrm\r\n":
                    break
            time.sleep(0.05)
        else:
            raise SystemExit("FAIL: the run did not end in the dining room")
        print("line history: 1 passed, 0 failed")
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
        shutil.rmtree(world, ignore_errors=True)


main()
