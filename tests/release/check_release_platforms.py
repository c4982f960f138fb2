# SPDX-License-Identifier: MIT
"""Checks what a release makes for each platform against the programs of its archives: the
names each platform goes by come from the programs' own headers (ELF, PE) and the names the
standards give them, never from the tables the release is made from.

usage: python3 check_release_platforms.py RELEASE-DIR WORK-DIR

Every Linux target of the table has its archive. For every static archive of archives/ (the
release's builds, one a platform):
- the image index of images/ names that platform once, and gives for it the image made by
  that build, whose programs are the archive's; no other platform. Then
  tests/artifacts/check_oci_index.sh shows that skopeo, a client, picks each image from it.
- python/ holds the one wheel of that platform, every tag docs/packaging.md promises for it in
  its file name and in its WHEEL file, and no other; its scripts are the archive's programs.
- npm/ holds the one package of that platform, its os and cpu as Node.js names them, and no
  other; the main package's module, run with process.platform and process.arch as Node.js
  sets them there, answers paths that lie in that package and are the archive's programs;
  npm installs it, offline, for that os and cpu, and leaves it out for another cpu or os.
"""
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK_OCI_INDEX = os.path.join(HERE, "..", "artifacts", "check_oci_index.sh")

# What a program's header says it runs on -> the names of that platform: the container
# platform as Go (and so the OCI image index) names it, os/architecture[/variant]; Node.js's
# process.platform and process.arch, or None where Node.js has no name; and the wheel
# platform tags docs/packaging.md promises: manylinux_2_17 (manylinux_2_27 for riscv64) and
# musllinux_1_1 of uname -m's processor, none for mips64, win32 and win_amd64 on Windows.
# ELF: (class, byte order, e_machine); PE: the COFF header's Machine.
PLATFORMS = {
    ("elf", 64, "little", 62): ("linux/amd64", ("linux", "x64"),
                                {"manylinux_2_17_x86_64", "musllinux_1_1_x86_64"}),
    ("elf", 64, "little", 183): ("linux/arm64", ("linux", "arm64"),
                                 {"manylinux_2_17_aarch64", "musllinux_1_1_aarch64"}),
    ("elf", 32, "little", 40): ("linux/arm/v7", ("linux", "arm"),
                                {"manylinux_2_17_armv7l", "musllinux_1_1_armv7l"}),
    ("elf", 32, "little", 3): ("linux/386", ("linux", "ia32"),
                               {"manylinux_2_17_i686", "musllinux_1_1_i686"}),
    ("elf", 64, "little", 8): ("linux/mips64le", None, set()),
    ("elf", 64, "little", 21): ("linux/ppc64le", ("linux", "ppc64"),
                                {"manylinux_2_17_ppc64le", "musllinux_1_1_ppc64le"}),
    ("elf", 64, "little", 243): ("linux/riscv64", ("linux", "riscv64"),
                                 {"manylinux_2_27_riscv64", "musllinux_1_1_riscv64"}),
    ("elf", 64, "big", 22): ("linux/s390x", ("linux", "s390x"),
                             {"manylinux_2_17_s390x", "musllinux_1_1_s390x"}),
    ("pe", 0x14C): (None, ("win32", "ia32"), {"win32"}),
    ("pe", 0x8664): (None, ("win32", "x64"), {"win_amd64"}),
}
PROGRAMS = ("temp", "template")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message, file=sys.stderr)


def machine(program):
    """The key of PLATFORMS that a program's header gives, as the ELF and PE formats define it."""
    if program[:4] == b"\x7fELF":
        bits = {1: 32, 2: 64}.get(program[4])
        order = {1: "little", 2: "big"}.get(program[5])
        return ("elf", bits, order, int.from_bytes(program[18:20], order or "little"))
    if program[:2] == b"MZ":
        pe = struct.unpack("<I", program[0x3C:0x40])[0]
        if program[pe:pe + 4] == b"PE\0\0":
            return ("pe", struct.unpack("<H", program[pe + 4:pe + 6])[0])
    return ("unknown", program[:4].hex())


def tar_files(data):
    """The regular files of a (gzip-compressed) tar archive: name -> bytes."""
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        return {m.name: archive.extractfile(m).read() for m in archive.getmembers() if m.isfile()}


def read(path):
    with open(path, "rb") as file:
        return file.read()


class Build:
    """One static archive of the release: its platform name in the release, its programs,
    and the names its programs' header gives."""

    def __init__(self, path, version):
        name = os.path.basename(path)
        self.platform = name[len(f"temp-template-{version}-"):].split(".")[0]
        if path.endswith(".zip"):
            with zipfile.ZipFile(path) as archive:
                files = {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}
            suffix = ".exe"
        else:
            files = tar_files(read(path))
            suffix = ""
        top = f"temp-template-{version}-{self.platform}/bin/"
        self.suffix = suffix
        self.programs = {p: files.get(top + p + suffix) for p in PROGRAMS}
        self.names = None
        if None in self.programs.values():
            fail(f"{name}: no {top}temp{suffix} and template{suffix}")
            return
        machines = {machine(data) for data in self.programs.values()}
        if len(machines) != 1 or next(iter(machines)) not in PLATFORMS:
            fail(f"{name}: programs for {sorted(map(str, machines))}, which this check knows no names for")
            return
        self.names = PLATFORMS[machines.pop()]


def check_images(release, version, builds):
    index_path = os.path.join(release, "images", f"temp-template-{version}.oci.tar")
    linux = [b for b in builds if b.names[0]]
    if not os.path.isfile(index_path):
        fail(f"no image index images/{os.path.basename(index_path)}")
        return
    blobs = tar_files(read(index_path))
    outer = json.loads(blobs["index.json"])
    [top] = outer["manifests"]
    index = json.loads(blobs["blobs/sha256/" + top["digest"].split(":")[1]])
    named = {}
    for entry in index.get("manifests", []):
        platform = entry.get("platform", {})
        key = "/".join(platform.get(k) for k in ("os", "architecture", "variant") if platform.get(k))
        if key in named:
            fail(f"the image index names {key} twice")
        named[key] = entry["digest"]
    expected = {b.names[0] for b in linux}
    for extra in sorted(set(named) - expected):
        fail(f"the image index names {extra}, for which the release has no build")
    images = []
    for build in linux:
        platform = build.names[0]
        image_path = os.path.join(release, "images", f"temp-template-{version}-{build.platform}.oci.tar")
        if not os.path.isfile(image_path):
            fail(f"{build.platform}: no image images/{os.path.basename(image_path)}")
            continue
        images.append(image_path)
        image = tar_files(read(image_path))
        [manifest_entry] = json.loads(image["index.json"])["manifests"]
        digest = manifest_entry["digest"]
        if platform not in named:
            fail(f"the image index lacks {platform}, the platform of {build.platform}'s programs")
        elif named[platform] != digest:
            fail(f"for {platform} the image index gives {named[platform]}, not the image of "
                 f"{build.platform}, {digest}")
        elif "blobs/sha256/" + digest.split(":")[1] not in blobs:
            fail(f"the image index names {platform}'s image but does not hold it")
        manifest = json.loads(image["blobs/sha256/" + digest.split(":")[1]])
        layers = {}
        for layer in manifest["layers"]:
            layers.update(tar_files(image["blobs/sha256/" + layer["digest"].split(":")[1]]))
        for program, data in build.programs.items():
            if layers.get(f"usr/bin/{program}") != data:
                fail(f"{os.path.basename(image_path)}: usr/bin/{program} is not {build.platform}'s program")
        print(f"{platform}: the index gives the image of {build.platform}, with its programs")
    if shutil.which("skopeo"):
        seen = subprocess.run([CHECK_OCI_INDEX, index_path, *images], capture_output=True, text=True)
        if seen.returncode != 0:
            fail(f"check_oci_index.sh: {seen.stderr.strip()}")
        else:
            print(f"skopeo picks each of the {len(images)} images from the index")
    else:
        fail("no skopeo (Debian's skopeo), to see the index as a client does")


def wheel_tags(file_name):
    """The tags a wheel's file name gives: each of its compressed tag sets expanded (PEP 425)."""
    parts = file_name[:-len(".whl")].split("-")
    if len(parts) not in (5, 6):
        return set()
    python, abi, platform = parts[-3:]
    return {f"{p}-{a}-{t}" for p in python.split(".") for a in abi.split(".") for t in platform.split(".")}


def check_wheels(release, version, builds):
    folder = os.path.join(release, "python")
    wheels = sorted(n for n in os.listdir(folder) if n.endswith(".whl")) if os.path.isdir(folder) else []
    claimed = set()
    for build in builds:
        expected = {f"py3-none-{t}" for t in build.names[2]}
        if not expected:  # a wheel for it is one of no build, below
            continue
        mine = [w for w in wheels if wheel_tags(w) & expected]
        if len(mine) != 1:
            fail(f"{build.platform}: not one wheel tagged {sorted(expected)}: {mine}")
            continue
        name = mine[0]
        claimed.add(name)
        if wheel_tags(name) != expected:
            fail(f"{name}: the file name's tags {sorted(wheel_tags(name))}, expected {sorted(expected)}")
        with zipfile.ZipFile(os.path.join(folder, name)) as wheel:
            dist = f"temp_template-{version}"
            try:
                record = wheel.read(f"{dist}.dist-info/WHEEL").decode()
            except KeyError:
                fail(f"{name}: no {dist}.dist-info/WHEEL")
                continue
            tags = [line[len("Tag: "):].strip() for line in record.splitlines() if line.startswith("Tag: ")]
            if sorted(tags) != sorted(expected):
                fail(f"{name}: WHEEL's tags {tags}, expected {sorted(expected)}")
            if "Root-Is-Purelib: false" not in record.splitlines():
                fail(f"{name}: WHEEL does not say Root-Is-Purelib: false (programs for one platform)")
            for program, data in build.programs.items():
                script = f"{dist}.data/scripts/{program}{build.suffix}"
                if script not in wheel.namelist() or wheel.read(script) != data:
                    fail(f"{name}: {script} is not {build.platform}'s program")
        print(f"{name}: every tag promised for {build.platform}, in its name and its WHEEL file")
    for extra in sorted(set(wheels) - claimed):
        fail(f"{extra}: a wheel of no build of the release")


def node_lookup(folder, system, cpu):
    """What the main package's module answers in FOLDER with Node.js's platform made SYSTEM/CPU."""
    script = (f"Object.defineProperty(process, 'platform', {{ value: {json.dumps(system)} }});"
              f"Object.defineProperty(process, 'arch', {{ value: {json.dumps(cpu)} }});"
              "const m = require('temp-template');"
              "console.log(JSON.stringify({ temp: m.temp, template: m.template, "
              "'path(\"temp\")': m.path('temp'), 'path(\"template\")': m.path('template') }));")
    run = subprocess.run(["node", "-e", script], cwd=folder, capture_output=True, text=True)
    if run.returncode != 0:
        lines = run.stderr.strip().splitlines() or ["no answer"]
        return None, next((line for line in lines if "Error" in line), lines[-1])
    return json.loads(run.stdout), None


def npm_installs(work, tarball, package, system, cpu):
    """Whether npm, offline, installs TARBALL as an optional dependency for SYSTEM/CPU."""
    folder = os.path.join(work, f"install-{package}-as-{system}-{cpu}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "package.json"), "w", encoding="utf-8") as file:
        file.write('{ "private": true }\n')
    # Nothing listens on the discard port: the package can come from the tarball alone.
    run = subprocess.run(["npm", "install", "--offline", "--no-audit", "--no-fund", "--fetch-retries=0",
                          "--registry", "http://127.0.0.1:9/", "--cache", os.path.join(work, "npm-cache"),
                          "--save-optional", f"--os={system}", f"--cpu={cpu}", tarball],
                         cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        fail(f"npm install --os={system} --cpu={cpu} {os.path.basename(tarball)}: {run.stderr.strip()[-300:]}")
    return os.path.isfile(os.path.join(folder, "node_modules", package, "package.json"))


def check_npm(release, version, builds, work):
    folder = os.path.join(release, "npm")
    tarballs = sorted(n for n in os.listdir(folder) if n.endswith(".tgz")) if os.path.isdir(folder) else []
    main_name = f"temp-template-{version}.tgz"
    if main_name not in tarballs:
        fail(f"no main npm package npm/{main_name}")
        return
    main = tar_files(read(os.path.join(folder, main_name)))
    claimed = {main_name}
    for build in builds:
        node = build.names[1]
        if node is None:
            mine = [t for t in tarballs if f"-{build.platform.split('-')[1]}-" in t]
            if mine:
                fail(f"{build.platform}: an npm package where Node.js has no name: {mine}")
            continue
        system, cpu = node
        package = f"temp-template-{system}-{cpu}"
        name = f"{package}-{version}.tgz"
        if name not in tarballs:
            fail(f"{build.platform}: no npm package npm/{name}")
            continue
        claimed.add(name)
        files = tar_files(read(os.path.join(folder, name)))
        manifest = json.loads(files["package/package.json"])
        for field, value in (("name", package), ("version", version), ("os", [system]), ("cpu", [cpu])):
            if manifest.get(field) != value:
                fail(f"{name}: package.json's {field} {manifest.get(field)!r}, expected {value!r}")
        # The look-up, with the two packages where npm puts them.
        lookup = os.path.join(work, f"lookup-{package}")
        shutil.rmtree(lookup, ignore_errors=True)
        for tarball, into in ((main, "temp-template"), (files, package)):
            for member, data in tarball.items():
                path = os.path.join(lookup, "node_modules", into, member[len("package/"):])
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as file:
                    file.write(data)
        answers, error = node_lookup(lookup, system, cpu)
        if error:
            fail(f"the module as on {system}-{cpu}: {error}")
        else:
            inside = os.path.join(lookup, "node_modules", package) + os.sep
            for what, answer in answers.items():
                program = "template" if "template" in what else "temp"
                if not answer.startswith(inside) or not os.path.isfile(answer):
                    fail(f"on {system}-{cpu}, .{what} is {answer}, no file of {name}")
                elif read(answer) != build.programs[program]:
                    fail(f"on {system}-{cpu}, .{what} is {answer}, not {build.platform}'s {program}")
        # npm, offline, for the platform it is for, and for another cpu and another os.
        tarball = os.path.join(folder, name)
        if not npm_installs(work, tarball, package, system, cpu):
            fail(f"npm install --os={system} --cpu={cpu}: left {name} out")
        other_cpu = "arm64" if cpu != "arm64" else "x64"
        other_system = "darwin"
        for other in ((system, other_cpu), (other_system, cpu)):
            if npm_installs(work, tarball, package, *other):
                fail(f"npm install --os={other[0]} --cpu={other[1]}: installed {name}, made for {system}-{cpu}")
        print(f"{name}: for {system}-{cpu} as Node.js names it: npm takes it there and not for "
              f"{system}-{other_cpu} or {other_system}-{cpu}; the module's paths are its programs")
    for extra in sorted(set(tarballs) - claimed):
        fail(f"{extra}: an npm package of no build of the release")


def main(arguments):
    if len(arguments) != 2:
        sys.exit(__doc__.strip().split("\n\n")[1])
    release, work = (os.path.abspath(a) for a in arguments)
    names = [n for n in os.listdir(release) if n.startswith("temp-template-") and n.endswith(".spdx.json")]
    if len(names) != 1:
        sys.exit(f"FAIL {release}: not one SBOM temp-template-VERSION.spdx.json to tell its version")
    version = names[0][len("temp-template-"):-len(".spdx.json")]
    archives = sorted(os.path.join(release, "archives", n) for n in os.listdir(os.path.join(release, "archives"))
                      if n.endswith((".tar.gz", ".zip")) and not n.endswith("-dynamic.tar.gz")
                      and not n.endswith(".sha256"))
    # Every Linux target of the table has its build in the release, and so its platform here.
    targets = subprocess.run([os.path.join(HERE, "..", "..", "cmake", "scripts", "tables.py"), "linux-targets",
                              "debian"], check=True, capture_output=True, text=True).stdout.split()
    for target in targets:
        if not os.path.isfile(os.path.join(release, "archives", f"temp-template-{version}-linux-{target}.tar.gz")):
            fail(f"no archive archives/temp-template-{version}-linux-{target}.tar.gz of the target {target}")
    builds = [b for b in (Build(a, version) for a in archives) if b.names]
    if not builds:
        fail(f"{release}: no static archive to take the platforms from")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    check_images(release, version, builds)
    check_wheels(release, version, builds)
    check_npm(release, version, builds, work)
    if failures:
        sys.exit(f"check_release_platforms: {len(failures)} checks failed")
    print(f"check_release_platforms: {len(builds)} platforms, each in the index, wheels and npm as promised")


if __name__ == "__main__":
    main(sys.argv[1:])
