"""The fixture worlds and zips the cases play and import, and the terminal
program run beside the page."""

import io
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib


def room(*lines):
    """A room file: twelve lines, each ended by CR LF."""
    assert len(lines) == 12
    return b"".join(line + b"\r\n" for line in lines)


# A small world that has what the starter world lacks: TAKE and LOOK that
# lead somewhere, a dark room, a tune, code page 437 frames, a file that is
# no room with every byte value in it.
CASTLE = {
    "Vorlan.cfg": b"1\r\nGate\r\n",
    "Gate": room(b"Gate LIGHT KCellar   *Tower", b"You stand before the castle gate.",
                 b"A key lies in the grass beside an old lamp.", b"", b"",
                 b"Crypt", b"", b"", b"Chapel", b"", b"", b"key lamp"),
    "Cellar": room(b"Cellar", b"A damp cellar full of barrels.", b"", b"", b"",
                   b"", b"", b"", b"", b"Gate", b"", b""),
    "Tower": room(b"Tower", b"\xc9\xcd\xcd\xcd\xcd\xbb The tower top, caf\x82 of the winds.",
                  b"\xc8\xcd\xcd\xcd\xcd\xbc", b"", b"", b"", b"", b"", b"", b"", b"Gate", b""),
    "Crypt": room(b"Crypt DARK", b"Cold stone walls", b"drip", b"", b"", b"", b"Gate",
                  b"", b"", b"", b"", b""),
    "Chapel": room(b"Chapel {FLUTE}", b"A small chapel; an organ plays.", b"", b"", b"",
                   b"", b"", b"Gate", b"", b"", b"", b""),
    "notes.bin": bytes(range(256)) + b"\r\nlast line without an end",
}


def zip_of(files, folder=""):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(folder + name, data)
    return out.getvalue()


def corrupted(data):
    """The zip with one byte of a file's compressed data changed."""
    z = bytearray(data)
    at = z.find(b"PK\x03\x04")
    name_len = int.from_bytes(z[at + 26:at + 28], "little")
    extra_len = int.from_bytes(z[at + 28:at + 30], "little")
    z[at + 30 + name_len + extra_len + 2] ^= 0x55
    return bytes(z)


def raw_zip(entries, host=0):
    """A zip (stored) with names as the bytes given, no UTF-8 flag, as a
    Windows tool writes one: made on `host` (0, MS-DOS)."""
    out = bytearray()
    central = bytearray()
    for name, data in entries:
        crc = zlib.crc32(data)
        fields = struct.pack("<HHHHHIIIHH", 20, 0, 0, 0, 0x21, crc, len(data), len(data), len(name), 0)
        central += struct.pack("<IBB", 0x02014b50, 20, host) + fields + struct.pack(
            "<HHHII", 0, 0, 0, 0, len(out)) + name
        out += struct.pack("<I", 0x04034b50) + fields + name + data
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                      len(out), 0)
    return bytes(out + central + end)


def lying_zip(name, content, declared, extra_files=CASTLE):
    """A zip whose file `name` inflates to `content` while its directory says
    `declared` bytes, with the checksum of the first `declared` bytes; the
    other files as they are."""
    out = bytearray()
    central = bytearray()
    entries = [(k.encode("latin-1"), v, None) for k, v in extra_files.items() if k != name]
    entries.append((name.encode("latin-1"), content, declared))
    for key, data, lie in entries:
        squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = b"".join(squeeze.compress(data[i:i + (1 << 20)])
                          for i in range(0, len(data), 1 << 20)) + squeeze.flush()
        size = len(data) if lie is None else lie
        crc = zlib.crc32(data[:size])
        fields = struct.pack("<HHHHHIIIHH", 20, 0, 8, 0, 0x21, crc, len(packed), size, len(key), 0)
        central += struct.pack("<IBB", 0x02014b50, 20, 3) + fields + struct.pack(
            "<HHHII", 0, 0, 0, 0, len(out)) + key
        out += struct.pack("<I", 0x04034b50) + fields + key + packed
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                      len(out), 0)
    return bytes(out + central + end)


# A world with a room whose name is not ASCII: "Café" in code page 437.
CAFE = {
    "Vorlan.cfg": b"1\r\nSquare\r\n",
    "Square": room(b"Square", b"A small square.", b"", b"", b"", b"Caf\x82", b"", b"", b"", b"",
                   b"", b""),
    "Caf\x82": room(b"Caf\x82", b"Coffee smells here.", b"", b"", b"", b"", b"Square", b"", b"",
                    b"", b"", b""),
}


CAFE_BYTES = {k.encode("latin-1"): v for k, v in CAFE.items()}


def in_its_folder(data):
    """A zip of one folder and its files: (the folder's name, {name: bytes})."""
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        names = [i.filename for i in z.infolist()]
        folders = {n.split("/")[0] for n in names}
        assert len(folders) == 1 and all("/" in n for n in names), names
        folder = folders.pop()
        return folder, {i.filename[len(folder) + 1:]: z.read(i) for i in z.infolist()
                        if not i.is_dir()}


def starter_world_of_terminal(vorlan):
    """The starter world as the terminal program writes it, or None."""
    if not vorlan or not os.access(vorlan, os.X_OK):
        return None
    vorlan = os.path.abspath(vorlan)
    folder = tempfile.mkdtemp(prefix="vorlan-starter-")
    try:
        subprocess.run([vorlan], cwd=folder, input=b"", stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=True)
        files = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
        return files
    finally:
        shutil.rmtree(folder)


def run_terminal(vorlan, folder, keys):
    """The terminal program in the folder with the keys as its input; its output."""
    env = dict(os.environ, VORLAN_WAIT_SCALE="0", VORLAN_SOUND="off")
    done = subprocess.run([os.path.abspath(vorlan), "-C", folder], input=keys, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.stdout.decode("utf-8", "replace")


def fixtures():
    castle = zip_of(CASTLE)
    cafe = list(CAFE_BYTES.items())
    return {
        "castle.zip": castle,
        "castle_in_folder.zip": zip_of(CASTLE, "castle/"),
        "not_a_zip.zip": b"Just some text, no zip at all.\r\n" * 10,
        "cut_short.zip": castle[: len(castle) // 2],
        "bad_checksum.zip": corrupted(castle),
        "too_large.zip": zip_of(dict(CASTLE, big=b"x" * ((1 << 20) + 1))),
        "no_settings.zip": zip_of({k: v for k, v in CASTLE.items() if k != "Vorlan.cfg"}),
        "windows.zip": raw_zip(cafe),
        "powershell.zip": raw_zip([(b"cafe\\" + k, v) for k, v in cafe]),
        "macos.zip": raw_zip([(b"__MACOSX/._Square", b"\0\5\26\7")] + cafe + [(b".DS_Store", b"\0\0\0\1Bud1")],
                             host=3),
        "drive.zip": raw_zip([(k.encode("latin-1"), v) for k, v in CASTLE.items()] + [(b"C:\\x", b"")], host=3),
        "climb.zip": raw_zip([(k.encode("latin-1"), v) for k, v in CASTLE.items()] + [(b"..\\..\\x", b"")],
                             host=3),
        "control.zip": raw_zip([(k.encode("latin-1"), v) for k, v in CASTLE.items()] + [(b"a\x01b", b"")],
                               host=3),
        "deep.zip": zip_of(CASTLE, "a/b/"),
        # UTF-8 names (zipfile sets the flag) without a code page 437 form.
        "unshown.zip": zip_of(dict(CASTLE, **{"日本": b"", "中国": b""})),
        "long_name.zip": zip_of(dict(CASTLE, **{"r" * 256: b""})),
        # 300 bytes said, 8 MiB given; 1 MiB less a byte said, 64 MiB given.
        "lies_small.zip": lying_zip("Cellar", b"A" * (8 << 20), 300),
        "lies_at_the_limit.zip": lying_zip("Cellar", b"B" * (64 << 20), (1 << 20) - 1),
        # Fewer bytes than said: as before, a checksum that does not hold.
        "lies_large.zip": lying_zip("Cellar", b"C" * 300, 500),
    }
