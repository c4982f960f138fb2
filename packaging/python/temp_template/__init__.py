# SPDX-License-Identifier: MIT
"""The paths of the programs temp and template that this package installed, for test suites
that do not take them from PATH:

    import subprocess, temp_template
    subprocess.run([temp_template.path("template")], capture_output=True)
"""

import importlib.metadata
import platform
import struct
import sys

from ._platform import BUILT_FOR, SUPPORTED

__all__ = ["PROGRAMS", "UnsupportedPlatformError", "path", "this_platform"]

PROGRAMS = ("temp", "template")


class UnsupportedPlatformError(RuntimeError):
    """No program of this package runs on this platform."""


def this_platform():
    """This machine as the wheels name it: linux-MACHINE, win32 or win-amd64; a 32-bit Python
    on a 64-bit kernel takes the 32-bit programs, as pip does."""
    bits = struct.calcsize("P") * 8
    if sys.platform == "win32":
        return "win-amd64" if bits == 64 else "win32"
    machine = platform.machine()
    machine = {"i386": "i686", "i486": "i686", "i586": "i686", "armv8l": "armv7l"}.get(machine, machine)
    if bits == 32:
        machine = {"x86_64": "i686", "aarch64": "armv7l"}.get(machine, machine)
    return f"{sys.platform}-{machine}"


def path(program):
    """The absolute path of PROGRAM ("temp" or "template"); UnsupportedPlatformError where the
    programs installed are not for this platform."""
    if program not in PROGRAMS:
        raise ValueError(f"temp-template has no program {program!r}, only {', '.join(PROGRAMS)}")
    here = this_platform()
    if here != BUILT_FOR:
        installed = f" (the ones installed are for {BUILT_FOR})" if here in SUPPORTED else ""
        raise UnsupportedPlatformError(
            f"temp-template: no programs for {here}{installed}; there are programs for "
            f"{', '.join(SUPPORTED)}")
    name = program + (".exe" if BUILT_FOR.startswith("win") else "")
    for file in importlib.metadata.files("temp-template") or ():
        if file.name == name and file.parent.name in ("bin", "Scripts"):
            return str(file.locate().resolve())
    raise FileNotFoundError(f"temp-template: {name} is not among the files installed")
