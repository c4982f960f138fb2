#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The one reader of the project's tables: the Linux targets, the Windows targets, the kinds of
artifact. A table is lines of columns spaced by blanks; lines of # are comments, and the first
other line names the columns. Python imports read(); the shell runs it as a command, which
prints the columns named, one line a row, in the table's order:
    cmake/scripts/tables.py TABLE COLUMN...
TABLE is linux-targets, windows-targets, artifact-kinds or a table's file. CMake's reader of the
same form is cmake/modules/Tables.cmake."""

import os
import sys

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# Where each table lives; a table that moves is one edit here and one in Tables.cmake.
TABLES = {
    "linux-targets": os.path.join(SOURCE_DIR, "cmake", "linux-targets.txt"),
    "windows-targets": os.path.join(SOURCE_DIR, "cmake", "windows-targets.txt"),
    "artifact-kinds": os.path.join(SOURCE_DIR, "packaging", "artifact-kinds.txt"),
}


class TableError(Exception):
    pass


def read(table):
    """The rows of TABLE (a name of TABLES or a file), each a dict of column name to value."""
    path = TABLES.get(str(table), table)
    columns, rows = None, []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            values = line.split()
            if columns is None:
                columns = values
                continue
            if len(values) != len(columns):
                raise TableError(f"{path}: the row of {values[0]} has {len(values)} columns, not {len(columns)}")
            rows.append(dict(zip(columns, values)))
    if columns is None:
        raise TableError(f"{path}: no line names the columns")
    return rows


def print_columns(rows, columns, program="tables.py"):
    """Prints the COLUMNS of each row, one line a row; stops, naming it, at a column not there."""
    for row in rows:
        missing = [column for column in columns if column not in row]
        if missing:
            sys.exit(f"{program}: no column {missing[0]}")
        print(" ".join(row[column] for column in columns))


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__.split("\n\n")[0] + "\nusage: tables.py TABLE COLUMN...")
    table, wanted = arguments[0], arguments[1:]
    try:
        rows = read(table)
    except (OSError, TableError) as error:
        sys.exit(f"tables.py: {error}")
    print_columns(rows, wanted)


if __name__ == "__main__":
    main(sys.argv[1:])
