# SPDX-License-Identifier: MIT
"""Checks what must hold of every artifact, whatever its kind, over each file inside it.

usage: python3 check_artifact_classes.py --build BUILD-DIR
       python3 check_artifact_classes.py --release RELEASE-DIR

--build makes every kind that the build makes (packaging/make-artifacts) in a folder of its own
and checks those; --release checks every artifact of a release, and that each is listed in its
SHA256SUMS and its SBOM, with a .sha256 beside it that sha256sum --check accepts. The kinds, and so the files,
come from the table of artifact kinds; each kind has one function here that unpacks it. For
every file and folder inside: owned by 0:0 and by no name but root, mode 0644 or 0755 (0755
for a folder); every date stored equal to the release's date (tests/release_epoch.sh); and no
trace of the machine that made it: its host name, user name, home, the source, build and
temporary folders, in any file's name or bytes. And what it declares and carries of the
licences of what it holds: each program's kind read from the program itself (its interpreter,
its shared libraries or DLLs, its C++ runtime), what that kind contains and under which
licences by a table of this check's own (binary_facts.py), the expression in the format's own
field equal to those licences, and every text that they ask to ship inside.
"""
import calendar
import email.parser
import functools
import glob
import gzip
import hashlib
import io
import json
import os
import pwd
import re
import socket
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(SOURCE, "packaging"))
import artifact_kinds  # noqa: E402 (the table of artifact kinds)

sys.path.insert(0, HERE)
from binary_facts import LICENCES_OF, RUNTIMES_OF_KIND, TEXTS_OF, program_facts  # noqa: E402
from check_sbom import ARTIFACT  # noqa: E402 (an artifact by its name)

program_facts = functools.lru_cache(maxsize=None)(program_facts)  # one program in many places

# What every file inside an artifact must be: decisions, not read from what is checked.
OWNER_IDS = {0}
OWNER_NAMES = {"root", ""}
FILE_MODES = {0o644, 0o755}
FOLDER_MODE = 0o755

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message, file=sys.stderr)


class Entry:
    """One file or folder inside an artifact, as its format records it; None where it records
    nothing."""

    def __init__(self, name, folder=False, mode=None, uid=None, gid=None, user=None,
                 group=None, mtime=None, data=b"", link=False, mtime_step=1):
        self.name, self.folder, self.mode, self.link = name, folder, mode, link
        self.uid, self.gid, self.user, self.group = uid, gid, user, group
        # mtime_step: the format keeps whole steps of that many seconds, rounded down.
        self.mtime, self.data, self.mtime_step = mtime, data, mtime_step


def from_tar(data, prefix=""):
    entries = []
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        for member in archive.getmembers():
            content = archive.extractfile(member).read() if member.isfile() else b""
            entries.append(Entry(prefix + member.name, member.isdir(), member.mode, member.uid,
                                 member.gid, member.uname, member.gname, member.mtime, content,
                                 member.issym() or member.islnk()))
    return entries


def from_ar(data, prefix=""):
    """ar(5) members, each an entry, and the tar archives among them unpacked."""
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    entries, offset = [], 8
    while offset < len(data):
        header = data[offset:offset + 60].decode("ascii")
        name, size = header[:16].strip().rstrip("/"), int(header[48:58])
        content = data[offset + 60:offset + 60 + size]
        entries.append(Entry(prefix + name, False, int(header[40:48], 8) & 0o7777, int(header[28:34]),
                             int(header[34:40]), None, None, int(header[16:28]), content))
        if ".tar" in name:
            entries += from_tar(content, prefix + name + ":")
        offset += 60 + size + size % 2
    return entries


def unpack_deb(path):
    with open(path, "rb") as package:
        return from_ar(package.read())


def unpack_rpm(path):
    """rpm's header records each file's mode, owner, group and time; its payload the bytes."""
    query = "[%{FILENAMES}\t%{FILEMODES:octal}\t%{FILEUSERNAME}\t%{FILEGROUPNAME}\t%{FILEMTIMES}\n]"
    listing = subprocess.run(["rpm", "--query", "--package", "--nosignature", "--queryformat", query, path],
                             check=True, capture_output=True, text=True).stdout
    with open(path, "rb") as package:
        payload = subprocess.run(["rpm2archive", "-"], stdin=package, check=True,
                                 capture_output=True).stdout
    contents = {"/" + e.name.lstrip("./"): e.data for e in from_tar(payload)}
    entries = []
    for line in listing.splitlines():
        name, mode, user, group, mtime = line.split("\t")
        mode = int(mode, 8)
        entries.append(Entry(name, mode & 0o170000 == 0o040000, mode & 0o7777, None, None, user,
                             group, int(mtime), contents.get(name, b""), mode & 0o170000 == 0o120000))
    build_time = subprocess.run(["rpm", "--query", "--package", "--nosignature", "--queryformat",
                                 "%{BUILDTIME}", path], check=True, capture_output=True, text=True).stdout
    entries.append(Entry("(the header's build time)", mtime=int(build_time)))
    return entries


def unpack_tar(path):
    with open(path, "rb") as archive:
        return from_tar(archive.read())


def unpack_zip(path):
    """A .zip records a Unix mode when made on Unix, and a date and time of 2-second steps in
    no stated zone: the makers write UTC (the wheel's by the release's date, cpack's under
    TZ=UTC), so they are read as UTC, whatever the zone of the machine that checks."""
    entries = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            unix_mode = info.external_attr >> 16 & 0o7777 if info.create_system == 3 else None
            mtime = calendar.timegm(info.date_time + (0, 0, 0))
            entries.append(Entry(info.filename, info.is_dir(), unix_mode, mtime=mtime, mtime_step=2,
                                 data=archive.read(info) if not info.is_dir() else b""))
            entries += zip_extra_fields(info.filename, info.extra)
    return entries


def zip_extra_fields(name, extra):
    """The times of the extended-timestamp field (UT) and the owner of the Unix field (ux)."""
    entries = []
    while len(extra) >= 4:
        tag, size = struct.unpack("<HH", extra[:4])
        body, extra = extra[4:4 + size], extra[4 + size:]
        if tag == 0x5455 and body:
            times = [struct.unpack("<I", body[i:i + 4])[0] for i in range(1, len(body) - 3, 4)]
            entries += [Entry(f"{name} (extended timestamp)", mtime=t) for t in times]
        elif tag == 0x7875 and body[:1] == b"\x01":
            uid_size = body[1]
            uid = int.from_bytes(body[2:2 + uid_size], "little")
            gid = int.from_bytes(body[3 + uid_size:3 + uid_size + body[2 + uid_size]], "little")
            entries.append(Entry(f"{name} (Unix owner)", uid=uid, gid=gid))
    return entries


def unpack_oci(path):
    """The layout's files, each layer's files, and the dates of each configuration."""
    entries = unpack_tar(path)
    for entry in list(entries):
        if not entry.name.startswith("blobs/sha256/") or not entry.data:
            continue
        if entry.data[:2] == b"\x1f\x8b":
            entries += from_tar(gzip.decompress(entry.data), entry.name + ":")
            continue
        try:
            document = json.loads(entry.data)
        except ValueError:
            continue
        for key in ["created"]:
            if isinstance(document, dict) and key in document:
                created = time.strptime(document[key], "%Y-%m-%dT%H:%M:%SZ")
                entries.append(Entry(entry.name + ": " + key, mtime=calendar.timegm(created)))
        for record in document.get("history", []) if isinstance(document, dict) else []:
            created = time.strptime(record["created"], "%Y-%m-%dT%H:%M:%SZ")
            entries.append(Entry(entry.name + ": history", mtime=calendar.timegm(created)))
    return entries


# One function a kind of the table.
UNPACKERS = {
    "deb": unpack_deb,
    "rpm": unpack_rpm,
    "tar": unpack_tar,
    "source": unpack_tar,
    "zip": unpack_zip,
    "image": unpack_oci,
    "image-index": unpack_oci,
    "wheel": unpack_zip,
    "npm-platform": unpack_tar,
    "npm": unpack_tar,
}


def traces(folders):
    """What of the machine that made it no artifact may hold; none too short to mean anything."""
    found = {"host name": socket.gethostname()}
    user = pwd.getpwuid(os.getuid())
    if user.pw_uid != 0:
        found["user name"] = user.pw_name
    if os.environ.get("HOME", "/") not in {"/", "/root"}:
        found["home"] = os.environ["HOME"]
    found.update(folders)
    return {what: value.encode() for what, value in found.items() if len(value) >= 4}


# A kind of its own in a format of these is unpacked as the format is.
FORMATS = {".deb": unpack_deb, ".rpm": unpack_rpm, ".tar.gz": unpack_tar, ".zip": unpack_zip,
           ".oci.tar": unpack_oci}


PROGRAM = re.compile(r"(?:^|[/:])(?:bin|scripts)/(?:temp|template)(?:\.exe)?$")
# A .deb points at the licence texts that every Debian system holds, as Debian's policy asks.
DEBIAN_TEXTS = {"glibc": "/usr/share/common-licenses/LGPL-2.1"}


def readable(data):
    """A file's text as its reader sees it: unpacked if gzip'd, whitespace runs as one space."""
    if data[:2] == b"\x1f\x8b":
        try:
            data = gzip.decompress(data)
        except (OSError, EOFError):
            pass
    return " ".join(data.decode("utf-8", "replace").split())


def held(entries):
    """The parts of others' code that the programs among ENTRIES hold, by what each program is."""
    parts = ["temp-template"]
    for entry in entries:
        if PROGRAM.search(entry.name) and entry.data and not entry.link:
            facts = program_facts(entry.data)
            kind = facts["kind"]
            if kind is None:
                fail(f"{entry.name}: a program of no kind this check knows: {facts}")
                continue
            parts += [p for p in RUNTIMES_OF_KIND[kind] if p not in parts]
    return parts


def licences(parts):
    return {term for part in parts for term in LICENCES_OF[part]}


def declared_licences(path, kind, entries):
    """(where, expression, the entries it speaks for) of each licence field the format has."""
    by_name = {e.name: e for e in entries}
    if kind == "rpm":
        licence = subprocess.run(["rpm", "--query", "--package", "--nosignature", "--queryformat",
                                  "%{LICENSE}", path], check=True, capture_output=True, text=True).stdout
        return [("the rpm's License", licence, entries)]
    if kind in ("npm", "npm-platform"):
        document = json.loads(by_name["package/package.json"].data)
        return [("package.json's license", document.get("license"), entries)]
    if kind == "wheel":
        found = []
        for entry in entries:
            if entry.name.endswith(".dist-info/METADATA"):
                fields = email.parser.BytesParser().parsebytes(entry.data, headersonly=True)
                found.append((f"{entry.name}'s License-Expression or License",
                              fields.get("License-Expression") or fields.get("License"), entries))
        return found
    if kind in ("image", "image-index"):
        return oci_labels(by_name)
    return []  # a .deb's, an archive's and the source's licences are in their files


def oci_labels(by_name):
    """Each image's org.opencontainers.image.licenses and the files of its layers."""
    blob = lambda digest: by_name["blobs/sha256/" + digest.split(":")[1]]
    found, manifests = [], json.loads(by_name["index.json"].data)["manifests"]
    while manifests:
        descriptor = manifests.pop(0)
        document = json.loads(blob(descriptor["digest"]).data)
        if "manifests" in document:
            manifests += document["manifests"]
            continue
        labels = json.loads(blob(document["config"]["digest"]).data).get("config", {}).get("Labels", {})
        layers = [e for e in by_name.values() for layer in document["layers"]
                  if e.name.startswith("blobs/sha256/" + layer["digest"].split(":")[1] + ":")]
        found.append((f"the label of image {descriptor['digest'][:19]}",
                      labels.get("org.opencontainers.image.licenses"), layers))
    return found


def check_licences(path, kind, entries):
    name = os.path.basename(path)
    before = len(failures)
    parts = held(entries)
    texts = " ".join(readable(e.data) for e in entries if e.data and not PROGRAM.search(e.name))
    for part in parts:
        if kind == "deb" and part in DEBIAN_TEXTS and DEBIAN_TEXTS[part] in texts:
            continue
        for sentence in TEXTS_OF.get(part, ()):
            if sentence not in texts:
                fail(f"{name}: holds {part}, but not the text of its licence that says '{sentence}'")
    for where, expression, speaks_for in declared_licences(path, kind, entries):
        expected = licences(held(speaks_for))
        if expression is None or set(expression.split(" AND ")) != expected:
            fail(f"{name}: {where} is {expression!r}; what it holds is under "
                 f"{' AND '.join(sorted(expected))}")
    if len(failures) == before:
        print(f"{name}: the licences of {', '.join(parts)}, declared and their texts inside")


def check(path, kind, epoch, machine):
    unpack = UNPACKERS.get(kind) or next((f for s, f in FORMATS.items() if path.endswith(s)), None)
    if unpack is None:
        fail(f"{path}: no unpacker for the kind {kind} (check_artifact_classes.py)")
        return
    name = os.path.basename(path)
    entries = unpack(path)
    with open(path, "rb") as artifact:  # what the format keeps outside its files: rpm's header
        entries.append(Entry("(the artifact's own bytes)", data=artifact.read()))
    if len([e for e in entries if e.data]) < 2:
        fail(f"{name}: holds no file")
    for entry in entries:
        where = f"{name}: {entry.name}"
        if entry.uid is not None and (entry.uid not in OWNER_IDS or entry.gid not in OWNER_IDS):
            fail(f"{where}: owned by {entry.uid}:{entry.gid}")
        for owner in (entry.user, entry.group):
            if owner is not None and owner not in OWNER_NAMES:
                fail(f"{where}: owned by the name {owner}")
        if entry.mode is not None and not entry.link:
            if entry.folder and entry.mode != FOLDER_MODE or not entry.folder and entry.mode not in FILE_MODES:
                fail(f"{where}: mode {entry.mode:04o}")
        if entry.mtime is not None and not 0 <= epoch - int(entry.mtime) < entry.mtime_step:
            fail(f"{where}: dated {time.strftime('%F %T', time.gmtime(entry.mtime))}, "
                 f"not the release's {time.strftime('%F %T', time.gmtime(epoch))}")
        # A compressed file inside (a man page, a changelog) is searched as it reads.
        data = entry.data
        if data[:2] == b"\x1f\x8b":
            try:
                data = gzip.decompress(data)
            except (OSError, EOFError):
                pass
        for what, value in machine.items():
            if value in entry.name.encode() or value in data:
                fail(f"{where}: holds the {what} {value.decode()}")
    print(f"{name}: {len(entries)} entries as every artifact must be")
    check_licences(path, kind, entries)


def check_listed(release, artifacts):
    with open(os.path.join(release, "SHA256SUMS"), encoding="utf-8") as listing:
        sums = dict(reversed(line.split(None, 1)) for line in listing.read().splitlines())
    sums = {name.strip().lstrip("*"): digest for name, digest in sums.items()}
    sboms = glob.glob(os.path.join(release, "*.spdx.json"))
    described = set()
    for sbom in sboms:
        with open(sbom, encoding="utf-8") as document:
            described |= {p.get("packageFileName") for p in json.load(document).get("packages", [])}
    # The table decides which files are checked as which kind: none that looks like an
    # artifact may be left out of it.
    checked = {os.path.relpath(path, release) for path, _ in artifacts}
    for name in sorted(sums):
        if ARTIFACT.fullmatch(os.path.basename(name)) and name not in checked:
            fail(f"{name}: an artifact of no kind of the table of artifact kinds, checked by nothing")
    for path, _ in artifacts:
        name = os.path.relpath(path, release)
        with open(path, "rb") as artifact:
            digest = hashlib.sha256(artifact.read()).hexdigest()
        if sums.get(name) != digest:
            fail(f"{name}: not in SHA256SUMS with its SHA-256")
        if name not in described:
            fail(f"{name}: not in the SBOM")
        beside = subprocess.run(["sha256sum", "--check", "--strict", os.path.basename(path) + ".sha256"],
                                cwd=os.path.dirname(path), capture_output=True, text=True)
        if beside.returncode != 0:
            fail(f"{name}: no .sha256 beside it that verifies: {beside.stderr.strip() or beside.stdout.strip()}")


def main(arguments):
    if len(arguments) != 2 or arguments[0] not in {"--build", "--release"}:
        sys.exit(__doc__)
    epoch = int(subprocess.run([os.path.join(HERE, "..", "release_epoch.sh")], check=True,
                               capture_output=True, text=True).stdout)
    folder = os.path.abspath(arguments[1])
    with tempfile.TemporaryDirectory() as work:
        machine = traces({"source folder": SOURCE, "temporary folder": work})
        if arguments[0] == "--build":
            machine["build folder"] = folder.encode()
            listing = subprocess.run([os.path.join(SOURCE, "packaging", "make-artifacts"), "build",
                                      folder, work], check=True, capture_output=True, text=True).stdout
            artifacts = [(os.path.join(work, kind, file), kind)
                         for kind, _, file in (line.split() for line in listing.splitlines())]
        else:
            # The release's version, which its SBOM's name carries.
            names = [n for n in os.listdir(folder) if n.startswith("temp-template-") and n.endswith(".spdx.json")]
            if len(names) != 1:
                sys.exit(f"FAIL {folder}: not one SBOM temp-template-VERSION.spdx.json to tell its version")
            version = names[0][len("temp-template-"):-len(".spdx.json")]
            artifacts = [(os.path.join(folder, p), row["kind"])
                         for p, row in artifact_kinds.artifacts_in(folder, version)]
        if not artifacts:
            fail(f"{folder}: no artifact of the table's kinds")
        for path, kind in artifacts:
            check(path, kind, epoch, machine)
        if arguments[0] == "--release":
            check_listed(folder, artifacts)
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[1:])
