#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the npm packages, each with `npm pack`, its entries then dated by SOURCE_DATE_EPOCH
(else the archive's date) like every other artifact, so the same input gives the same
tarball: the package of one platform from its preset's archive, whose
bin entries are the native programs, so that node_modules/.bin links to them and to no
script; or the main package, whose exact-version optional dependencies are every platform's
package and whose module gives the programs' paths. Prints the tarball's path; for an
architecture Node.js has no name for, says so and makes nothing.
usage: make-npm-package.py platform ARCHIVE OUTPUT-DIR
       make-npm-package.py main VERSION OUTPUT-DIR"""

import gzip
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from preset_archive import NOTICES, PROGRAMS, ArchiveError, PresetArchive, SOURCE_DIR, linux_targets, windows_targets  # noqa: E402
from package_metadata import metadata, programs_kind  # noqa: E402

HERE = Path(__file__).resolve().parent
NAME = "temp-template"
# Node.js's names of the systems (process.platform); each row of a table of targets names its processor.
NODE_SYSTEMS = {"linux": "linux", "windows": "win32"}


def platforms():
    """Every platform with a package, as Node.js names it: (system, cpu)."""
    return [(NODE_SYSTEMS["linux"], row["npm"]) for row in linux_targets() if row["npm"] != "-"] + [
        (NODE_SYSTEMS["windows"], row["npm"]) for row in windows_targets()]


def package_name(system, cpu):
    return f"{NAME}-{system}-{cpu}"


def write(stage, name, data, mode=0o644):
    file = stage / name
    file.parent.mkdir(parents=True, exist_ok=True)
    file.write_bytes(data if isinstance(data, bytes) else data.encode())
    file.chmod(mode)


def package_json(fields):
    return json.dumps(fields, indent=2) + "\n"


def pack(stage, output, epoch):
    output.mkdir(parents=True, exist_ok=True)
    made = subprocess.run(
        ["npm", "pack", "--ignore-scripts", "--offline", "--json", "--pack-destination", str(stage)],
        cwd=stage / "package", check=True, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    packed = stage / json.loads(made.stdout)[0]["filename"]
    # npm dates every entry 1985-10-26, whatever the release's date.
    tarball = output / packed.name
    with tarfile.open(packed) as source, open(tarball, "wb") as file, \
            gzip.GzipFile(fileobj=file, mode="wb", mtime=0, filename="") as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.USTAR_FORMAT) as out:
        for member in source.getmembers():
            member.mtime = epoch
            out.addfile(member, source.extractfile(member) if member.isfile() else None)
    print(tarball)


def platform_package(archive_file, stage):
    archive = PresetArchive(archive_file)
    if archive.target["npm"] == "-":
        print(f"make-npm-package: no package for {archive.platform}: Node.js has no "
              "name for its processor")
        return None, None
    system, cpu = NODE_SYSTEMS[archive.system], archive.target["npm"]
    notices = archive.notices()
    # The licence of what the package holds, as an SPDX expression.
    fields = metadata(programs_kind(archive.system, archive.program(PROGRAMS[0])))
    bins = {name: f"bin/{name}{archive.suffix}" for name in PROGRAMS}
    for name, file in bins.items():
        write(stage, file, archive.program(name), 0o755)
    for name, data in notices:
        write(stage, name, data)
    write(stage, "package.json", package_json({
        "name": package_name(system, cpu),
        "version": archive.version,
        "description": f"{fields['summary']}: the native programs for {system} on {cpu}",
        "homepage": fields["homepage"],
        "license": fields["licence"],
        "os": [system],
        "cpu": [cpu],
        "bin": bins,
        "files": ["bin/"] + [name for name, _ in notices],
        "preferUnplugged": True,
    }))
    return stage, archive.epoch()


def main_package(version, stage):
    fields = metadata("none")  # only the module that finds the platform's programs
    for name in NOTICES + ("README.md",):
        write(stage, name, (SOURCE_DIR / name).read_bytes())
    write(stage, "index.js", (HERE / "index.js").read_bytes())
    write(stage, "platforms.json", package_json(
        {f"{system}-{cpu}": package_name(system, cpu) for system, cpu in platforms()}))
    write(stage, "package.json", package_json({
        "name": NAME,
        "version": version,
        "description": f"{fields['summary']}: the native programs in node_modules/.bin",
        "homepage": fields["homepage"],
        "license": fields["licence"],
        "main": "index.js",
        "files": ["index.js", "platforms.json"] + list(NOTICES),
        "optionalDependencies": {package_name(system, cpu): version for system, cpu in platforms()},
    }))
    if not os.environ.get("SOURCE_DATE_EPOCH"):
        raise ArchiveError("the main package is dated by SOURCE_DATE_EPOCH, which is not set")
    return stage, int(os.environ["SOURCE_DATE_EPOCH"])


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("platform", "main"):
        sys.exit(__doc__.split("usage: ")[1])
    kind, argument, output = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    work = Path(tempfile.mkdtemp(prefix="npm-package."))
    try:
        make = platform_package if kind == "platform" else main_package
        stage, epoch = make(argument, work / "package")
        if stage:
            pack(work, output, epoch)
    except ArchiveError as error:
        sys.exit(f"make-npm-package: {error}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
