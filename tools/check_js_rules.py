#!/usr/bin/env python3
"""Finds JavaScript that spells again a rule the C++ keeps.

The room layout, the program's own file names, the temporary-file mark, the
error codes and the lock's name have one home each: the program's headers,
from which web/rules_table.cpp writes rules.js, and storage.js for the lock.
A copy elsewhere would drift from the program; this check lists each one it
finds (file, line, what it is) and exits 1, or exits 0 when there is none.

    tools/check_js_rules.py [ROOT]
"""
import pathlib
import re
import sys

# (what the rule is, a pattern of its copy in code). Comments are left out
# before matching; so are texts shown to people (the patterns look for the
# rule's use, not its mention), and a line whose comment says it names "the
# page's own rule" (a number no C++ keeps).
COPIES = [
    ("an own file name (rules.js OWN_FILES)", re.compile(r"VORLAN\\?\.(CFG|LOG)|ITEMLIST", re.I)),
    ("the temporary-file mark (rules.js TEMP_FILE_MARK)", re.compile(r"vorlan-tmp")),
    ("an error code (rules.js)", re.compile(r"(?<![\w.])(101|116)(?![\w.])|resolve\(5\)|=== 5\b")),
    ("the lock's name (storage.js lockName)", re.compile(r"'vorlan play "), "storage.js"),
    ("the room's 12 lines (rules.js ROOM_LINES)", re.compile(r"[<>]=? ?12\b|\b12 ?[<>]|length: 12\b")),
    ("the 80-character line (rules.js ROOM_LINE_LENGTH)", re.compile(r"(=|[<>]=?) ?80\b|\b80 ?[<>]")),
    ("the screen's 80 by 25 (rules.js SCREEN_COLUMNS, SCREEN_ROWS)", re.compile(r"(=|[<>]=?) ?25\b")),
    ("the 8-character name (rules.js ROOM_NAME_LENGTH)",
     re.compile(r"maxlength[:=] ?'?8\b|slice\(0, 8\)|length [<>]=? ?8\b")),
    ("the room's other 11 lines (rules.js ROOM_LINES)", re.compile(r"Array\(11\)")),
    ("the exit words (rules.js EXIT_WORDS, EXIT_LETTERS)", re.compile(r"\['north'|'N', 'S', 'E'")),
    ("an exit line from its number (rules.js exitLine)", re.compile(r"\b5 \+ (d|dir|direction|exit)\b")),
]

GENERATED = {"rules.js", "cp437.js", "build.js"}
FOLDERS = ["web/src", "web/studio", "web/publish", "web/tests_panel", "web/text_view"]


def code_lines(text):
    """The file's lines with comments blanked, block comments included."""
    out, in_block = [], False
    for line in text.split("\n"):
        code = ""
        i = 0
        while i < len(line):
            if in_block:
                end = line.find("*/", i)
                if end < 0:
                    i = len(line)
                else:
                    in_block, i = False, end + 2
            elif line.startswith("/*", i):
                in_block, i = True, i + 2
            elif line.startswith("//", i):
                break
            else:
                code += line[i]
                i += 1
        out.append(code)
    return out


def shown_text(code):
    """True for a line that only builds a text people read (a message)."""
    return bool(re.search(r"'[^']*\b(is|has|no|the|a) [^']*'", code))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = []
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*.js")):
            if path.name in GENERATED:
                continue
            text = path.read_text()
            for n, (code, line) in enumerate(zip(code_lines(text), text.split("\n")), 1):
                # A number that is the page's own rule says so where it is named.
                if shown_text(code) or "the page's own rule" in line:
                    continue
                for what, pattern, *home in COPIES:
                    if pattern.search(code) and path.name not in home:
                        found.append(f"{path.relative_to(root)}:{n}: {what}: {code.strip()}")
    for f in found:
        print(f)
    if found:
        print(f"check_js_rules: {len(found)} JavaScript copies of the program's rules")
        return 1
    print("check_js_rules: no JavaScript copy of the program's rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
