#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails where a file of packaging/ or .ci/ names a Windows target by hand: any name of any row
of the table of Windows targets (every column's value, and the wheel's platform as the module
names it), as a word of its own, outside the table and the readers allowed to hold them; a
name that a Linux target shares, in the forms that say Windows. What
names a target reads the table, so a new row reaches all of it and a changed name is one edit.

usage: check_target_names.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
source_dir = sys.argv[1]
sys.path.insert(0, os.path.join(source_dir, "cmake", "scripts"))
import tables  # noqa: E402 (the reader of the project's tables)

FOLDERS = ("packaging", ".ci")
# The installed modules look up the machine they run on at run time, by Python's and Node.js's
# own names for it, which the table cannot give them there.
ALLOWED = {"packaging/python/temp_template/__init__.py", "packaging/npm/index.js"}
# Python's sys.platform and Node.js's process.platform for every Windows, and mingw-w64's thread
# model: a word for all of Windows, not a target's name, though one wheel tag is spelled so too.
SYSTEM_WORDS = {"win32"}


def files():
    if os.path.isdir(os.path.join(source_dir, ".git")) and shutil.which("git"):
        listed = subprocess.run(["git", "-C", source_dir, "ls-files", "--", *FOLDERS],
                                capture_output=True, text=True, check=True).stdout.split("\n")
        return sorted(p for p in listed if p)
    found = []  # a source package: the tracked files and nothing else
    for folder in FOLDERS:
        for top, _, names in os.walk(os.path.join(source_dir, folder)):
            found += [os.path.relpath(os.path.join(top, n), source_dir) for n in names]
    return sorted(found)


names = {}
for row in tables.read("windows-targets"):
    for column, value in row.items():
        names.setdefault(value, f"column {column} of the row {row['name']}")
    names.setdefault(row["wheel"].replace("_", "-"), f"the wheel's platform of the row {row['name']}")
names = {value: where for value, where in names.items() if value not in SYSTEM_WORDS and value != "-"}
if not names:
    sys.exit("check_target_names.py: the table of Windows targets has no names")
# A name that a Linux target has too (arm64, Node.js's x64) is a Windows one only in the forms
# that say Windows: the preset's and archive's windows-NAME, the npm package's win32-CPU.
linux_names = {value for row in tables.read("linux-targets") for value in row.values()}
forms = {}
for value, where in names.items():
    for form in ([f"windows-{value}", f"win32-{value}"] if value in linux_names else [value]):
        forms[form] = where
word = re.compile("|".join(rf"(?<![A-Za-z0-9_]){re.escape(v)}(?![A-Za-z0-9_])"
                           for v in sorted(forms, key=len, reverse=True)))

failures, checked = [], 0
for path in files():
    if path in ALLOWED:
        continue
    try:
        with open(os.path.join(source_dir, path), encoding="utf-8") as file:
            text = file.read()
    except (UnicodeDecodeError, IsADirectoryError):
        continue
    checked += 1
    for number, line in enumerate(text.split("\n"), 1):
        for match in word.finditer(line):
            failures.append(f"{path}:{number}: {match.group(0)}: names a Windows target by hand "
                            f"({forms[match.group(0)]} of cmake/windows-targets.txt); read the "
                            "table (cmake/scripts/tables.py, cmake/modules/Tables.cmake)")
for failure in failures:
    print(failure, file=sys.stderr)
print(f"{checked} files of {' and '.join(FOLDERS)} against {len(forms)} names of the Windows targets: "
      f"{len(failures)} by hand")
sys.exit(1 if failures or not checked else 0)
