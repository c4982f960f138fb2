# SPDX-License-Identifier: MIT
"""Reads the table of artifact kinds, packaging/artifact-kinds.txt, by its column names.

As a program it prints the columns named, one line a row, in the table's order:
    python3 packaging/artifact_kinds.py [--table FILE] [--version VERSION] [--scope SCOPE] COLUMN...
    python3 packaging/artifact_kinds.py [--table FILE] --markdown
--version puts VERSION into the patterns; --scope keeps the rows of that scope. --markdown
prints the documents' table of the artifacts of a release (docs/packaging.md holds it). The table is
packaging/artifact-kinds.txt unless --table or TEMP_TEMPLATE_ARTIFACT_KINDS names another.
"""
import fnmatch
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "scripts"))
import tables  # noqa: E402 (the reader of the project's tables)

TABLE = tables.TABLES["artifact-kinds"]


def read_table(table):
    """The rows of a table of the project's form, each a dict of column name to value."""
    try:
        return tables.read(table)
    except tables.TableError as error:
        sys.exit(str(error))


def rows(table=None, version=None):
    """The table's rows, each a dict of column name to value."""
    result = read_table(table or os.environ.get("TEMP_TEMPLATE_ARTIFACT_KINDS") or TABLE)
    if version is not None:
        for row in result:
            row["pattern"] = row["pattern"].replace("VERSION", version)
    return result


def kind_of(name, table_rows):
    """The row whose pattern the file name NAME matches, or None."""
    for row in table_rows:
        if fnmatch.fnmatchcase(name, row["pattern"]):
            return row
    return None


def artifacts_in(release, version, table=None):
    """Every artifact in the folder RELEASE: (its path in the release, its row), in the table's order."""
    found = []
    for row in rows(table, version):
        folder = os.path.normpath(os.path.join(release, row["folder"]))
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                if fnmatch.fnmatchcase(name, row["pattern"]) and os.path.isfile(os.path.join(folder, name)):
                    found.append((os.path.normpath(os.path.join(row["folder"], name)), row))
    return found


def markdown(table_rows):
    lines = ["| file | kind | folder in the release | made by | in the SBOM | reproducible |",
             "|---|---|---|---|---|---|"]
    for row in table_rows:
        made = "each build" if row["scope"] == "build" else "the release, once"
        folder = "the top" if row["folder"] == "." else f"`{row['folder']}/`"
        lines.append(f"| `{row['pattern']}` | {row['kind']} | {folder} | {made}: "
                     f"`packaging/makers/{row['maker'].split(':')[0]}` | {row['purpose']} | {row['reproducible']} |")
    return "\n".join(lines) + "\n"


def main(arguments):
    if arguments[-1:] == ["--markdown"]:
        table = arguments[1] if arguments[:1] == ["--table"] else None
        sys.stdout.write(markdown(rows(table)))
        return
    table = version = scope = None
    while arguments and arguments[0].startswith("--"):
        option, value = arguments[0], arguments[1]
        arguments = arguments[2:]
        if option == "--table":
            table = value
        elif option == "--version":
            version = value
        elif option == "--scope":
            scope = value
        else:
            sys.exit(f"artifact_kinds.py: no option {option}")
    if not arguments:
        sys.exit(__doc__)
    tables.print_columns([row for row in rows(table, version) if not scope or row["scope"] == scope],
                         arguments, "artifact_kinds.py")


if __name__ == "__main__":
    main(sys.argv[1:])
