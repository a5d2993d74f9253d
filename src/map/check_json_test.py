#!/usr/bin/env python3
"""vorlan-map --check --format=json and --format=json against their published schemas.

Runs the built program on small worlds (the starter world, and one with a
finding of every group) and checks that each answer is valid under
docs/vorlan-map-check.schema.json and says what the text report says.

Usage: check_json_test.py VORLAN VORLAN_MAP SCHEMA
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(77)  # skipped


def room(title, exits=(), items=""):
    exits = list(exits) + [""] * (6 - len(exits))
    lines = [title, "A room.", "", "", ""] + exits + [items]
    return "".join(line + "\r\n" for line in lines)


# One finding of every group, notes included.
EVERY_GROUP = {
    "Vorlan.cfg": "1\r\nA\r\n",
    "A": room("A DARK LIGHT KEY*Bx", ["b", "Gone", "Vorlan.log", "P", "C"], "key vase"),
    "C": room("C"),
    "B": room("B", ["", "A", "", "", "A"]),
    "P": room("P *Nowhere @", ["", "", "A"], "READ"),
    "Q": "Q\r\n" + "\t\x01caf\x82 \"quoted\" \\\r\n" + "x" * 90 + "\r\n",
    "Longname9": room("Long"),
}


# The groups whose findings all have one severity; the others say per
# finding (an UNR that ends the run is a problem, one that goes up a warning).
SEVERITY = {"own-name": "problem", "missing-exit": "warning", "missing-page": "warning",
            "missing-take": "warning", "one-way": "warning", "bent": "warning",
            "unreached": "warning", "long-name": "warning", "missing-named": "note",
            "nextroom": "note", "spelling": "note", "named-note": "note"}
STRICT_ONLY = ("nextroom", "spelling", "named-note")


def run(args, cwd=None, env=None):
    return subprocess.run(args, cwd=cwd, env=env, capture_output=True, timeout=60)


def check(vorlan_map, folder, strict):
    args = [vorlan_map, "--check"] + (["--strict"] if strict else [])
    text = run(args + [folder])
    js = run(args + ["--format=json", folder])
    assert js.returncode == text.returncode, (js.returncode, text.returncode)
    assert js.stderr == b"", js.stderr
    return json.loads(js.stdout.decode("utf-8")), text.stdout.decode("utf-8"), js.returncode


def main():
    vorlan, vorlan_map, schema_path = (os.path.abspath(a) for a in sys.argv[1:4])
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    with open(os.path.join(os.path.dirname(schema_path), "vorlan-map.schema.json"),
              encoding="utf-8") as f:
        map_schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(map_schema)
    map_validator = jsonschema.Draft202012Validator(map_schema)
    groups_seen = set()
    with tempfile.TemporaryDirectory() as top:
        starter = os.path.join(top, "starter")
        os.mkdir(starter)
        env = dict(os.environ, VORLAN_WAIT_SCALE="0", VORLAN_SOUND="off")
        run([vorlan, "/START"], cwd=starter, env=env)
        assert os.path.exists(os.path.join(starter, "Vorlan.cfg"))
        every = os.path.join(top, "every")
        os.mkdir(every)
        for name, content in EVERY_GROUP.items():
            with open(os.path.join(every, name), "wb") as f:
                f.write(content.encode("latin-1"))
        empty = os.path.join(top, "empty")
        os.mkdir(empty)
        for folder in (starter, every, empty):
            for strict in (False, True):
                doc, text, code = check(vorlan_map, folder, strict)
                where = f"{os.path.basename(folder)} strict={strict}"
                errors = sorted(validator.iter_errors(doc), key=str)
                assert not errors, f"{where}: {errors[0]}"
                findings = doc["findings"]
                # The same findings, in the same order and under the same
                # headings, as the text report.
                shown, heading = [], None
                for line in text.splitlines():
                    if line.startswith("  "):
                        level, _, said = line[2:].partition(": ")
                        shown.append((heading, level, said))
                    elif line.endswith(":"):
                        heading = line
                assert [(f["heading"], f["severity"], f["text"]) for f in findings] == shown, where
                for f in findings:
                    # The notes only an author at work needs come with --strict.
                    assert strict or f["group"] not in STRICT_ONLY, (where, f)
                    assert f["severity"] == SEVERITY.get(f["group"], f["severity"]), (where, f)
                    groups_seen.add(f["group"])
                counts = {level: sum(f["severity"] == level for f in findings)
                          for level in ("problem", "warning", "note")}
                assert (doc["problems"], doc["warnings"], doc["notes"]) == \
                    (counts["problem"], counts["warning"], counts["note"]), where
                assert doc["errors"] == counts["problem"] + counts["warning"], where
                # Problems fail the check; warnings only under --strict.
                fails = counts["problem"] or (strict and counts["warning"])
                assert code == (1 if fails else 0), (where, code)
                if folder == starter:
                    assert counts["problem"] == 0, (where, findings)
            # The whole map, valid under its own schema, with the same
            # findings as the check.
            whole = run([vorlan_map, "--format=json", folder])
            assert whole.returncode == 0 and whole.stderr == b"", whole
            doc = json.loads(whole.stdout.decode("utf-8"))
            errors = sorted(map_validator.iter_errors(doc), key=str)
            assert not errors, f"{folder} map: {errors[0]}"
            assert [f["text"] for f in doc["findings"]] == \
                [f["text"] for f in check(vorlan_map, folder, False)[0]["findings"]], folder
    groups = set(schema["properties"]["findings"]["items"]["properties"]["group"]["enum"])
    assert groups_seen == groups, f"groups never shown: {sorted(groups - groups_seen)}"
    print("ok")


if __name__ == "__main__":
    main()
