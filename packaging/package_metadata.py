# SPDX-License-Identifier: MIT
"""The packages' own metadata for the makers written in Python, as its one reader,
packaging/modules/PackageMetadata.cmake, gives it (packaging/package-metadata.txt holds it)."""

import json
import subprocess
from pathlib import Path

READER = Path(__file__).resolve().parent / "modules" / "PackageMetadata.cmake"


def metadata(programs):
    """{summary, homepage, description, licence}: the licence that of programs of the kind
    PROGRAMS (the file's licence-KIND)."""
    made = subprocess.run(["cmake", f"-DPROGRAMS={programs}", "-P", str(READER)], check=True,
                          stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    return json.loads(made.stdout)


def programs_kind(system, program):
    """The kind of programs a static build's PROGRAM (its bytes) is: the Windows ones, or the
    Linux ones on libc++, whose types are in its inline namespace std::__1, or on libstdc++."""
    if system == "windows":
        return "windows"
    return "static-libc++" if b"NSt3__1" in program else "static-libstdc++"
