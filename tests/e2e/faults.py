"""Faults: write failures and kills during every write the program makes,
and two runs in one world at once. Afterwards every file is whole: the old
version or the new one, never a mix, never empty, no entry of the log half.

Write failures are made with RLIMIT_FSIZE, with a directory in the file's
place, or by running the program as an unprivileged user (CI runs as root,
so permission bits alone stop nothing).

    faults.py BUILD_DIR [CASE-FILTER]

The cases live by kind in faults_writes.py (the table of write failures),
faults_small_disk.py, faults_kills.py (kills and runs at once, over the
test build vorlan_with_test_switches), faults_planted.py, faults_signals.py
and faults_limits.py; faults_common.py holds what they share.
"""

import os
import random
import sys

import e2e
import faults_common as fc
import faults_kills
import faults_small_disk
import faults_writes
# These add their cases to fc.SURROUNDINGS as they are imported, in this order.
import faults_planted  # noqa: F401
import faults_signals  # noqa: F401
import faults_limits  # noqa: F401


def run_surroundings(only):
    for fn in fc.SURROUNDINGS:
        if only and only not in fn.__name__:
            continue
        try:
            fn()
            fc.record(fn.__name__, True)
        except Exception as e:  # noqa: BLE001 - every failure is reported
            fc.record(fn.__name__, False, why=f"{type(e).__name__}: {e}")


def main():
    fc.VORLAN = e2e.program(sys.argv[1] if len(sys.argv) > 1 else "build")
    only = sys.argv[2] if len(sys.argv) > 2 else None
    rng = random.Random(int(os.environ.get("VORLAN_FAULT_SEED", "6")))
    for c in faults_writes.CASES:
        if not only or only in c["name"]:
            faults_writes.run_case(c)
    faults_small_disk.run_small_disk(only)
    run_surroundings(only)
    faults_kills.run_kills(e2e.test_switches_program(fc.VORLAN), only, rng)
    k = faults_kills
    print(f"faults: {fc.injected} injected, {fc.survived} survived, {fc.files_lost} files lost"
          f" ({k.aimed_landed} of {k.aimed} kills aimed at a write landed in the middle of one,"
          f" {k.random_landed} of {k.at_random} at random moments)")
    return 1 if fc.failures or fc.files_lost else 0


if __name__ == "__main__":
    sys.exit(main())
