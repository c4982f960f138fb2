#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the npm packages, each with `npm pack` (which dates every entry alike, so the same
input gives the same tarball): the package of one platform from its preset's archive, whose
bin entries are the native programs, so that node_modules/.bin links to them and to no
script; or the main package, whose exact-version optional dependencies are every platform's
package and whose module gives the programs' paths. Prints the tarball's path; for an
architecture Node.js has no name for, says so and makes nothing.
usage: make-npm-package.py platform ARCHIVE OUTPUT-DIR
       make-npm-package.py main VERSION OUTPUT-DIR"""

import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from preset_archive import NOTICES, PROGRAMS, ArchiveError, PresetArchive, SOURCE_DIR, linux_targets  # noqa: E402

HERE = Path(__file__).resolve().parent
NAME = "temp-template"
WINDOWS = {"x86": "ia32", "x64": "x64"}  # Node.js's names of the Windows processors


def platforms():
    """Every platform with a package, as Node.js names it: (os, cpu)."""
    return [("linux", row["npm"]) for row in linux_targets() if row["npm"] != "-"] + [
        ("win32", cpu) for cpu in WINDOWS.values()]


def package_name(os, cpu):
    return f"{NAME}-{os}-{cpu}"


def write(stage, name, data, mode=0o644):
    file = stage / name
    file.parent.mkdir(parents=True, exist_ok=True)
    file.write_bytes(data if isinstance(data, bytes) else data.encode())
    file.chmod(mode)


def package_json(fields):
    return json.dumps(fields, indent=2) + "\n"


def pack(stage, output):
    output.mkdir(parents=True, exist_ok=True)
    made = subprocess.run(
        ["npm", "pack", "--ignore-scripts", "--offline", "--json", "--pack-destination",
         str(output.resolve())],
        cwd=stage, check=True, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    print(output / json.loads(made.stdout)[0]["filename"])


def platform_package(archive_file, stage):
    archive = PresetArchive(archive_file)
    if archive.system == "windows":
        os, cpu = "win32", WINDOWS[archive.architecture]
    elif archive.target["npm"] == "-":
        print(f"make-npm-package: no package for linux-{archive.architecture}: Node.js has no "
              "name for its processor")
        return None
    else:
        os, cpu = "linux", archive.target["npm"]
    notices = archive.notices()
    bins = {name: f"bin/{name}{archive.suffix}" for name in PROGRAMS}
    for name, file in bins.items():
        write(stage, file, archive.program(name), 0o755)
    for name, data in notices:
        write(stage, name, data)
    write(stage, "package.json", package_json({
        "name": package_name(os, cpu),
        "version": archive.version,
        "description": f"temp and template, the native programs for {os} on {cpu}",
        "license": "MIT",
        "os": [os],
        "cpu": [cpu],
        "bin": bins,
        "files": ["bin/"] + [name for name, _ in notices],
        "preferUnplugged": True,
    }))
    return stage


def main_package(version, stage):
    for name in NOTICES + ("README.md",):
        write(stage, name, (SOURCE_DIR / name).read_bytes())
    write(stage, "index.js", (HERE / "index.js").read_bytes())
    write(stage, "platforms.json", package_json(
        {f"{os}-{cpu}": package_name(os, cpu) for os, cpu in platforms()}))
    write(stage, "package.json", package_json({
        "name": NAME,
        "version": version,
        "description": "temp and template, two console programs for test suites: the native "
                       "programs in node_modules/.bin",
        "license": "MIT",
        "main": "index.js",
        "files": ["index.js", "platforms.json"] + list(NOTICES),
        "optionalDependencies": {package_name(os, cpu): version for os, cpu in platforms()},
    }))
    return stage


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("platform", "main"):
        sys.exit(__doc__.split("usage: ")[1])
    kind, argument, output = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    stage = Path(tempfile.mkdtemp(prefix="npm-package."))
    try:
        if kind == "platform":
            made = platform_package(argument, stage)
        else:
            made = main_package(argument, stage)
        if made:
            pack(made, output)
    except ArchiveError as error:
        sys.exit(f"make-npm-package: {error}")
    finally:
        shutil.rmtree(stage)


if __name__ == "__main__":
    main()
