"""The built program in a real terminal: a tmux pane of 80 by 25, keys typed
with send-keys, the screen read with capture-pane. Every case polls the
screen; none waits a fixed time.

    terminal_cases.py BUILD_DIR [CASE-FILTER]

The cases live by area in terminal_screens.py, terminal_signals.py,
terminal_resume.py and terminal_typing.py, which add them to the campaign
in that order as they are imported; terminal_common.py holds what they
share.
"""

import sys

import e2e
import terminal_common as tc
import terminal_screens  # noqa: F401
import terminal_signals  # noqa: F401
import terminal_resume  # noqa: F401
import terminal_typing  # noqa: F401


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    tc.VORLAN = e2e.program(build_dir)
    tc.LINE_EDITOR = tc.built_with_line_editor(build_dir)
    only = sys.argv[2] if len(sys.argv) > 2 else None
    ran = tc.camp.run(only=only)
    return tc.camp.summary(ran)


if __name__ == "__main__":
    sys.exit(main())
