#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the Python wheel of one platform from its preset's archive: the native programs as the
wheel's scripts, which pip puts on the environment's PATH as they are, and the module
temp_template that gives their paths. Byte for byte the same for the same archive and
SOURCE_DATE_EPOCH (else the archive's date). Prints the wheel's path; for an architecture with
no wheel tag, says so and makes nothing.
usage: make-wheel.py ARCHIVE OUTPUT-DIR"""

import os
import sys
import time
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from preset_archive import PROGRAMS, ArchiveError, PresetArchive, SOURCE_DIR, linux_targets, windows_targets  # noqa: E402
from package_metadata import metadata as package_metadata, programs_kind  # noqa: E402

from wheel.wheelfile import WheelFile  # noqa: E402 (Debian's python3-wheel)

HERE = Path(__file__).resolve().parent
NAME = "temp-template"
MODULE = "temp_template"


def linux_platform(tag):
    """manylinux_X_Y_ARCH: the tags of a static program, which needs no C library of the
    system: that one and musl's for the same processor; and the module's name for the platform."""
    architecture = tag.split("_", 3)[3]
    return [tag, f"musllinux_1_1_{architecture}"], f"linux-{architecture}"


def windows_platform(tag):
    """The tag of a Windows row, and the module's name for the platform, as
    sysconfig.get_platform() gives it: the tag is that name with _ for - (the wheel format's rule)."""
    return [tag], tag.replace("_", "-")


class ModeKeepingWheelFile(WheelFile):
    """The wheel module writes its RECORD 0664; every file of an artifact is 0644 or 0755."""

    def writestr(self, zinfo_or_arcname, data, compress_type=None):
        if isinstance(zinfo_or_arcname, zipfile.ZipInfo) and zinfo_or_arcname.filename == self.record_path:
            zinfo_or_arcname.external_attr = (0o100000 | 0o644) << 16
        super().writestr(zinfo_or_arcname, data, compress_type)


def supported_platforms():
    names = [linux_platform(row["wheel"])[1] for row in linux_targets() if row["wheel"] != "-"]
    return names + [windows_platform(row["wheel"])[1] for row in windows_targets()]


def metadata(version, notices, programs):
    """The licence of what the wheel holds, as an SPDX expression. In License, not Metadata
    2.4's License-Expression: Debian 12's twine refuses every version after 2.2."""
    fields = package_metadata(programs)
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {NAME}",
        f"Version: {version}",
        f"Summary: {fields['summary']}: the native programs on PATH",
        f"Home-page: {fields['homepage']}",
        f"License: {fields['licence']}",
        "Classifier: Environment :: Console",
        "Classifier: Topic :: Software Development :: Testing",
        "Requires-Python: >=3.8",
    ]
    lines += [f"License-File: {name}" for name, _ in notices]
    lines += ["Description-Content-Type: text/markdown", "", ""]
    return ("\n".join(lines)).encode() + (SOURCE_DIR / "README.md").read_bytes()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n")[-1])
    try:
        archive = PresetArchive(sys.argv[1])
    except ArchiveError as error:
        sys.exit(f"make-wheel: {error}")
    output = Path(sys.argv[2])
    if archive.system == "windows":
        tags, platform = windows_platform(archive.target["wheel"])
    elif archive.target["wheel"] == "-":
        print(f"make-wheel: no wheel for linux-{archive.architecture}: no platform tag that "
              "PyPI takes is true for it")
        return
    else:
        tags, platform = linux_platform(archive.target["wheel"])

    epoch = archive.epoch()
    # The wheel module dates every entry and the RECORD by SOURCE_DATE_EPOCH.
    os.environ["SOURCE_DATE_EPOCH"] = str(epoch)
    dist = f"{MODULE}-{archive.version}"
    notices = archive.notices()
    files = [
        (f"{MODULE}/__init__.py", (HERE / MODULE / "__init__.py").read_bytes(), 0o644),
        (f"{MODULE}/_platform.py",
         f"# The platform of this wheel's programs, and every platform with a wheel.\n"
         f"BUILT_FOR = {platform!r}\n"
         f"SUPPORTED = {tuple(supported_platforms())!r}\n".encode(), 0o644),
    ]
    files += [(f"{dist}.data/scripts/{name}{archive.suffix}", archive.program(name), 0o755)
              for name in PROGRAMS]
    files += [(f"{dist}.dist-info/{name}", data, 0o644) for name, data in notices]
    programs = programs_kind(archive.system, archive.program(PROGRAMS[0]))
    files += [
        (f"{dist}.dist-info/METADATA", metadata(archive.version, notices, programs), 0o644),
        (f"{dist}.dist-info/WHEEL",
         ("Wheel-Version: 1.0\nGenerator: temp-template make-wheel.py\nRoot-Is-Purelib: false\n"
          + "".join(f"Tag: py3-none-{t}\n" for t in tags)).encode(), 0o644),
    ]
    output.mkdir(parents=True, exist_ok=True)
    wheel = output / f"{dist}-py3-none-{'.'.join(tags)}.whl"
    with ModeKeepingWheelFile(wheel, "w") as out:
        for name, data, mode in files:
            info = zipfile.ZipInfo(name, date_time=time.gmtime(epoch)[0:6])
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data)
    print(wheel)


if __name__ == "__main__":
    main()
