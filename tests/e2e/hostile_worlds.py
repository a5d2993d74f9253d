"""Hostile and broken worlds: fixture folders made here, the built program
run over them. Whatever the folder holds, the program never blocks, never
crashes, never writes outside the folder, never sends a raw control byte
from a file to the terminal, and never reads more of a file than it needs.

    hostile_worlds.py BUILD_DIR [CASE-FILTER]

The cases live by area in hostile_files.py, hostile_names.py,
hostile_terminal.py and hostile_folder.py, which add them to the campaign
in that order as they are imported; hostile_common.py holds what they
share.
"""

import resource
import sys

import e2e
import hostile_common as hc
import hostile_files  # noqa: F401
import hostile_names  # noqa: F401
import hostile_terminal  # noqa: F401
import hostile_folder  # noqa: F401


def main():
    hc.VORLAN = e2e.program(sys.argv[1] if len(sys.argv) > 1 else "build")
    only = sys.argv[2] if len(sys.argv) > 2 else None
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    ran = hc.camp.run(only=only)
    return hc.camp.summary(ran)


if __name__ == "__main__":
    sys.exit(main())
