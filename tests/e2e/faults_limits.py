"""Faults from the process's limits: standard descriptors closed at the
start, a sound file that runs which write nothing must not touch, and an
address space too small for the world's names."""

import os
import re
import resource

import e2e
import faults_common as fc
from faults_common import starter_world, surrounding


def wav_header_only(path):
    data = open(path, "rb").read()
    return len(data) == 44 and data.startswith(b"RIFF") and data[8:16] == b"WAVEfmt "


@surrounding
def closed_standard_descriptors_take_no_file():
    # Each: the descriptor closed, Vorlan.cfg, the exit code. Another file
    # given its number would catch the screen's text or the error report.
    for fd, cfg, code in ((0, b"1\r\nLivingRm\r\n", 0), (1, b"1\r\nLivingRm\r\n", 0),
                          (2, b"many\r\nLivingRm\r\n", 106)):
        w = starter_world()
        try:
            w.write("Vorlan.cfg", cfg)
            wav = os.path.join(w.root, "x.wav")
            r = e2e.run(fc.VORLAN, w.dir, stdin=b"q\n", env=e2e.base_env(VORLAN_SOUND=f"wav:{wav}"),
                        preexec_fn=lambda fd=fd: os.close(fd))
            assert r.code == code, f"descriptor {fd}: {r}"
            assert wav_header_only(wav), f"descriptor {fd}: {open(wav, 'rb').read()[:80]!r}"
            if code == 0:
                assert w.read("Vorlan.cfg") == b"2\r\nLivingRm\r\n", f"descriptor {fd}"
        finally:
            w.close()


@surrounding
def help_and_version_touch_not_even_the_sound_file():
    w = e2e.World()
    try:
        wav = os.path.join(w.root, "x.wav")
        missing = os.path.join(w.root, "missing.wav")
        with open(wav, "wb") as f:
            f.write(b"keep")
        for args in (["--help"], ["-h"], ["--version"]):
            for target in (wav, missing):
                r = e2e.run(fc.VORLAN, w.dir, args=args, env=e2e.base_env(VORLAN_SOUND=f"wav:{target}"))
                assert r.code == 0 and r.out, r
        assert open(wav, "rb").read() == b"keep", "the sound file was truncated"
        assert not os.path.exists(missing), "a sound file was created"
        assert w.names() == [], w.names()
    finally:
        w.close()


def address_space(limit):
    def pre():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return pre


@surrounding
def running_out_of_memory_is_runtime_error_203():
    # The smallest address space in which the starter world's run ends as
    # it should, found by halving; a world whose names need many megabytes
    # more then cannot be indexed in it, and its run must end in order.
    small = starter_world()
    big = starter_world()
    try:
        def fits(limit):
            r = e2e.run(fc.VORLAN, small.dir, stdin=b"n\nq\n", preexec_fn=address_space(limit))
            return r.code == 0 and r.err == b""
        low, high = 1 << 20, 1 << 30
        assert fits(high), "the starter world does not run in 1 GiB"
        while high - low > 256 << 10:
            mid = (low + high) // 2
            low, high = (low, mid) if fits(mid) else (mid, high)
        # 40,000 names of 200 characters: 8 MB of names alone.
        for i in range(40000):
            open(os.path.join(big.dir, f"{i:06d}" + "x" * 194), "wb").close()
        big.settings(1, "LIVINGRM")  # another letter case: the index is needed
        for extra in (1 << 20, 2 << 20, 4 << 20):
            r = e2e.run(fc.VORLAN, big.dir, stdin=b"q\n", preexec_fn=address_space(high + extra))
            assert r.code == 203, f"{high + extra} bytes: {r}"
            assert re.fullmatch(rb"Runtime error 203 at [A-Za-z]+\.\n", r.err), r.err
        assert big.read("Vorlan.cfg") == b"1\r\nLIVINGRM\r\n", "nothing is saved"
    finally:
        small.close()
        big.close()
