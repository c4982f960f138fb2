# SPDX-License-Identifier: MIT
"""What the makers of the Python and npm packages take from a preset's archive (the .tar.gz of
a Linux architecture, the .zip of a Windows one, as cpack makes them): so that every channel
ships the very programs of the release, signed ones included."""

import calendar
import os
import re
import sys
import tarfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "cmake" / "scripts"))
import tables  # noqa: E402 (the reader of the project's tables)

SOURCE_DIR = Path(__file__).resolve().parent.parent
PROGRAMS = ("temp", "template")
# The licence texts that go with the programs: the project's, and the notices of the runtimes
# linked in. glibc's text is in the archives of the static Linux programs.
NOTICES = ("LICENSE", "THIRD-PARTY-NOTICES.md")
GLIBC_LICENCE = "LGPL-2.1"
WINDOWS_NOTICES = "THIRD-PARTY-NOTICES.txt"


class ArchiveError(Exception):
    pass


def linux_targets():
    """The rows of the table of Linux targets, each a dict by column name."""
    return tables.read("linux-targets")


def windows_targets():
    """The rows of the table of Windows targets, each a dict by column name."""
    return tables.read("windows-targets")


class PresetArchive:
    """temp-template-VERSION-linux-DEBIAN.tar.gz or temp-template-VERSION-windows-NAME.zip, of a
    row of the tables of targets (self.target)."""

    def __init__(self, file):
        self.file = Path(file)
        match = re.fullmatch(
            r"temp-template-([0-9][0-9A-Za-z.+~-]*)-(linux|windows)-([a-z0-9]+)\.(tar\.gz|zip)",
            self.file.name,
        )
        if not match:
            raise ArchiveError(
                f"{self.file.name}: not the archive of a static build "
                "(temp-template-VERSION-linux-DEBIAN.tar.gz or -windows-NAME.zip)"
            )
        self.version, self.system, self.architecture, _ = match.groups()
        self.platform = f"{self.system}-{self.architecture}"
        key, targets = ("debian", linux_targets) if self.system == "linux" else ("name", windows_targets)
        rows = [r for r in targets() if r[key] == self.architecture]
        if not rows:
            raise ArchiveError(f"{self.file.name}: {self.architecture} is not in the table of "
                               f"{self.system.capitalize()} targets")
        self.target = rows[0]
        self.suffix = ".exe" if self.system == "windows" else ""
        self._members = self._read()

    def _read(self):
        members = {}
        if self.file.name.endswith(".zip"):
            with zipfile.ZipFile(self.file) as archive:
                for info in archive.infolist():
                    if not info.is_dir():
                        members[info.filename] = (archive.read(info), info.date_time)
        else:
            with tarfile.open(self.file) as archive:
                for info in archive.getmembers():
                    if info.isfile():
                        members[info.name] = (archive.extractfile(info).read(), info.mtime)
        return members

    def _member(self, relative):
        name = f"temp-template-{self.version}-{self.platform}/{relative}"
        if name not in self._members:
            raise ArchiveError(f"{self.file.name}: no {relative}")
        return self._members[name]

    def program(self, name):
        return self._member(f"bin/{name}{self.suffix}")[0]

    def epoch(self):
        """SOURCE_DATE_EPOCH where set, else the date the archive's programs carry."""
        if os.environ.get("SOURCE_DATE_EPOCH"):
            return int(os.environ["SOURCE_DATE_EPOCH"])
        stamp = self._member(f"bin/{PROGRAMS[0]}{self.suffix}")[1]
        if isinstance(stamp, tuple):  # a .zip's date and time, written as UTC
            return calendar.timegm(stamp + (0, 0, 0))
        return int(stamp)

    def notices(self):
        """The licence files as (name, bytes): the project's and, where the archive has it,
        glibc's; for Windows the .zip's notices, which carry the texts that the mingw-w64
        runtime's licences ask to ship."""
        files = [(name, (SOURCE_DIR / name).read_bytes()) for name in NOTICES]
        if self.system == "windows":
            files[1] = (WINDOWS_NOTICES, self._member(WINDOWS_NOTICES)[0])
        glibc = f"temp-template-{self.version}-{self.platform}/share/doc/temp-template/{GLIBC_LICENCE}"
        if glibc in self._members:
            files.append((GLIBC_LICENCE, self._members[glibc][0]))
        return files
