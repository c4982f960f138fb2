# SPDX-License-Identifier: MIT
"""Checks a release's SBOM against the release itself.

usage: python3 check_sbom.py RELEASE-DIR

The document has the shape of SPDX 2.3 (JSON); every package it names is a file of the release
with that checksum, and the purpose that the file's format has (its own bytes tell); every
program it lists is in each package said to contain it, with its checksums; each program links
what the program itself shows: a dynamic one (an ELF interpreter) the runtimes of the shared
libraries it needs, a static one those that its kind contains, by a table of this check's own
(binary_facts.py); each runtime has its upstream version and licence, and each package the
licences of what it holds. The runtimes of a .deb's programs are those of its
Static-Built-Using or Depends field, and the Windows programs' those of the installed mingw-w64
toolchain. Every artifact that SHA256SUMS lists is in it. Nothing here is read from the table
of artifact kinds or the code that the SBOM is made with.
"""
import glob
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from binary_facts import LICENCES_OF, RUNTIMES_OF_KIND, SHARED_LIBRARIES, program_facts  # noqa: E402

failures = []
# The Debian packages of the shared libraries, and the runtime each is.
LIBRARY_PACKAGES = {"libc6": "glibc", "libstdc++6": "libstdc++", "libgcc-s1": "libgcc"}
# What SPDX calls each format's file (primaryPackagePurpose): a decision, not the table's.
PURPOSES = {"deb": "INSTALL", "rpm": "INSTALL", "wheel": "INSTALL", "npm": "INSTALL",
            "tar": "ARCHIVE", "zip": "ARCHIVE", "source": "SOURCE", "image": "CONTAINER",
            "image-index": "CONTAINER"}
OCI_MEDIA_TYPES = {"application/vnd.oci.image.manifest.v1+json": "image",
                   "application/vnd.oci.image.index.v1+json": "image-index"}
# An artifact of the release, by its name alone: every one must be in the SBOM.
ARTIFACT = re.compile(r"temp[-_]template[^/]*\.(deb|rpm|tar\.gz|zip|oci\.tar|whl|tgz)")
# SPDX's own lists of licence and exception identifiers, as Debian packages them
# (node-spdx-license-ids, node-spdx-exceptions).
LICENCE_IDS = "/usr/share/nodejs/spdx-license-ids/index.json"
EXCEPTION_IDS = "/usr/share/nodejs/spdx-exceptions/index.json"


def fail(message):
    failures.append(message)
    print("FAIL " + message, file=sys.stderr)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def sums(data):
    return {"SHA1": hashlib.sha1(data).hexdigest(), "SHA256": hashlib.sha256(data).hexdigest()}


def format_of(path):
    """What the file is, by its own bytes: a key of PURPOSES, or None."""
    with open(path, "rb") as file:
        head = file.read(64)
    if head.startswith(b"!<arch>\ndebian-binary"):
        return "deb"
    if head.startswith(b"\xed\xab\xee\xdb"):
        return "rpm"
    if head.startswith(b"PK\x03\x04"):
        with zipfile.ZipFile(path) as archive:
            wheel = any(n.endswith(".dist-info/WHEEL") for n in archive.namelist())
        return "wheel" if wheel else "zip"
    try:
        with tarfile.open(path) as archive:
            names = archive.getnames()
            if "index.json" in names and "oci-layout" in names:
                index = json.loads(archive.extractfile("index.json").read())
                types = {m.get("mediaType") for m in index.get("manifests", [])}
                return OCI_MEDIA_TYPES.get(types.pop()) if len(types) == 1 else None
    except tarfile.TarError:
        return None
    if "package/package.json" in names:
        return "npm"
    if any(n.count("/") == 1 and n.endswith("/CMakeLists.txt") for n in names):
        return "source"
    return "tar"


def programs_in(path):
    """[(program name, bytes)] of the programs in a package of the release."""
    wanted = re.compile(r"(^|/)(bin|scripts)/(temp|template)(\.exe)?$")

    def from_tar(archive):
        return [(os.path.basename(m.name), archive.extractfile(m).read())
                for m in archive.getmembers() if m.isfile() and wanted.search(m.name)]

    if path.endswith(".zip") or path.endswith(".whl"):
        with zipfile.ZipFile(path) as archive:
            return [(os.path.basename(n), archive.read(n)) for n in archive.namelist() if wanted.search(n)]
    if path.endswith(".deb"):
        with tarfile.open(fileobj=io.BytesIO(run("dpkg-deb", "--fsys-tarfile", path))) as archive:
            return from_tar(archive)
    if path.endswith(".rpm"):
        with open(path, "rb") as package:
            payload = subprocess.run(["rpm2archive", "-"], stdin=package, check=True,
                                     capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(payload)) as archive:
            return from_tar(archive)
    if path.endswith(".oci.tar"):
        found = []
        with tarfile.open(path) as layout:
            blob = lambda digest: layout.extractfile("blobs/sha256/" + digest.split(":")[1]).read()
            manifests = json.loads(layout.extractfile("index.json").read())["manifests"]
            while manifests:  # an index's images, each image's layers
                document = json.loads(blob(manifests.pop(0)["digest"]))
                manifests += document.get("manifests", [])
                for layer in document.get("layers", []):
                    with tarfile.open(fileobj=io.BytesIO(blob(layer["digest"]))) as archive:
                        found += from_tar(archive)
        return found
    with tarfile.open(path) as archive:
        return from_tar(archive)


def entries(field):
    """name -> version of a field such as 'glibc (= 2.36-9), gcc-12 (= 12.2.0-14)'."""
    found = {}
    for entry in filter(None, (e.strip() for e in field.split(","))):
        match = re.fullmatch(r"(\S+)(?: \((?:=|>=) ([^)]+)\))?", entry.split("|")[0].strip())
        if not match:
            fail(f"cannot read '{entry}'")
            continue
        found[match.group(1)] = match.group(2)
    return found


def main():
    release = sys.argv[1]
    sboms = glob.glob(f"{release}/temp-template-*.spdx.json")
    if len(sboms) != 1:
        sys.exit(f"FAIL {len(sboms)} SBOMs in {release}")
    with open(sboms[0], encoding="utf-8") as sbom:
        document = json.load(sbom)

    # The shape: what SPDX 2.3 requires of a document, its packages, files and relationships.
    for key, expected in [("spdxVersion", "SPDX-2.3"), ("dataLicense", "CC0-1.0"),
                          ("SPDXID", "SPDXRef-DOCUMENT")]:
        if document.get(key) != expected:
            fail(f"{key} is {document.get(key)!r}, not {expected!r}")
    for key in ["name", "documentNamespace"]:
        if not isinstance(document.get(key), str) or not document[key]:
            fail(f"the document has no {key}")
    if not re.fullmatch(r"[a-z][a-z0-9+.-]*:\S+", document.get("documentNamespace", "")) \
            or "#" in document.get("documentNamespace", ""):
        fail("documentNamespace is no URI without '#'")
    creation = document.get("creationInfo", {})
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", creation.get("created", "")):
        fail(f"creationInfo.created is {creation.get('created')!r}")
    if not creation.get("creators") or not all(
            re.match(r"(Tool|Organization|Person): \S", c) for c in creation["creators"]):
        fail(f"creationInfo.creators is {creation.get('creators')!r}")
    elements = {"SPDXRef-DOCUMENT": document}
    for kind, required in [("packages", ["SPDXID", "name", "downloadLocation"]),
                           ("files", ["SPDXID", "fileName", "checksums"])]:
        for element in document.get(kind, []):
            for key in required:
                if key not in element:
                    fail(f"a member of {kind} lacks {key}: {element.get('SPDXID')}")
            identifier = element.get("SPDXID", "")
            if not re.fullmatch(r"SPDXRef-[A-Za-z0-9.-]+", identifier) or identifier in elements:
                fail(f"SPDXID {identifier!r} is malformed or not unique")
            elements[identifier] = element
            for checksum in element.get("checksums", []):
                if checksum.get("algorithm") not in {"SHA1", "SHA256", "SHA512", "MD5"} or \
                        not re.fullmatch(r"[0-9a-f]+", checksum.get("checksumValue", "")):
                    fail(f"{identifier}: checksum {checksum}")
        if not document.get(kind):
            fail(f"the document lists no {kind}")
    # Every licence expression, of identifiers that SPDX lists or that the document defines.
    with open(LICENCE_IDS, encoding="utf-8") as ids, open(EXCEPTION_IDS, encoding="utf-8") as exceptions:
        known, known_exceptions = set(json.load(ids)), set(json.load(exceptions))
    known |= {e["licenseId"] for e in document.get("hasExtractedLicensingInfos", [])}
    for element in document.get("packages", []) + document.get("files", []):
        for key in ["licenseConcluded", "licenseDeclared"]:
            expression = element.get(key, "NOASSERTION")
            if expression in {"NOASSERTION", "NONE"}:
                continue
            for term in re.split(r" (?:AND|OR) ", expression):
                match = re.fullmatch(r"([A-Za-z0-9.+-]+)(?: WITH ([A-Za-z0-9.+-]+))?", term.strip("()"))
                if not match or match.group(1) not in known or \
                        (match.group(2) and match.group(2) not in known_exceptions):
                    fail(f"{element['SPDXID']}: {key} '{expression}': '{term}' is no SPDX licence")
    files = {f["SPDXID"]: f for f in document.get("files", [])}
    for element in files.values():
        if "SHA1" not in {c["algorithm"] for c in element["checksums"]}:
            fail(f"{element['SPDXID']}: SPDX 2.3 wants a file's SHA1")
    relationships = document.get("relationships", [])
    for relationship in relationships:
        for end in ["spdxElementId", "relatedSpdxElement"]:
            if relationship.get(end) not in elements:
                fail(f"a relationship names {relationship.get(end)!r}, which the document lacks")
    described = {r["relatedSpdxElement"] for r in relationships
                 if r["spdxElementId"] == "SPDXRef-DOCUMENT" and r["relationshipType"] == "DESCRIBES"}
    if not described:
        fail("the document DESCRIBES nothing")

    def related(source, kind):
        return [r["relatedSpdxElement"] for r in relationships
                if r["spdxElementId"] == source and r["relationshipType"] == kind]

    # Every package is a file of the release, with its checksum, its format's purpose, and holds
    # its programs.
    with open(f"{release}/SHA256SUMS", encoding="utf-8") as listed:
        checksums = {name.strip(): digest for digest, name in
                     (line.split(None, 1) for line in listed.read().splitlines())}
    in_sbom = set()
    linked_checked = set()
    for package in document["packages"]:
        path = package.get("packageFileName")
        if path is None:
            continue  # a runtime
        in_sbom.add(path)
        with open(f"{release}/{path}", "rb") as shipped:
            data = shipped.read()
        sha256 = {c["algorithm"]: c["checksumValue"] for c in package["checksums"]}.get("SHA256")
        if sha256 != hashlib.sha256(data).hexdigest() or checksums.get(path) != sha256:
            fail(f"{path}: the SBOM's SHA256 {sha256} is not the file's, or not SHA256SUMS'")
        if package["SPDXID"] not in described:
            fail(f"{path}: not described by the document")
        file_format = format_of(f"{release}/{path}")
        if package.get("primaryPackagePurpose") != PURPOSES.get(file_format):
            fail(f"{path}: the SBOM calls it {package.get('primaryPackagePurpose')}, but it is "
                 f"{'a file of the format ' + file_format if file_format else 'of no format known here'}, "
                 f"{PURPOSES.get(file_format)}")
        programs = programs_in(f"{release}/{path}") if file_format != "source" else []
        contained = related(package["SPDXID"], "CONTAINS")
        listed_programs = sorted((os.path.basename(files[c]["fileName"]),
                                  {x["algorithm"]: x["checksumValue"] for x in files[c]["checksums"]}["SHA256"])
                                 for c in contained)
        actual = sorted((name, hashlib.sha256(program).hexdigest()) for name, program in programs)
        if listed_programs != actual:
            fail(f"{path}: holds the programs {actual}, the SBOM says {listed_programs}")
        by_sha256 = {hashlib.sha256(program).hexdigest(): program for _, program in programs}
        linked = {}
        parts = {"temp-template"}
        for program in contained:
            sums_listed = {c["algorithm"]: c["checksumValue"] for c in files[program]["checksums"]}
            data = by_sha256.get(sums_listed["SHA256"])
            if data is None or sums(data)["SHA1"] != sums_listed.get("SHA1"):
                continue  # reported above
            facts = program_facts(data)
            if facts["kind"] is None:
                fail(f"{path}: {files[program]['fileName']} is a program of no kind known here: {facts}")
                continue
            parts |= set(RUNTIMES_OF_KIND[facts["kind"]])
            # What it links, as the program itself shows it.
            if facts["interpreter"]:
                expected = {("DYNAMIC_LINK", SHARED_LIBRARIES[n]) for n in facts["needed"]}
            else:
                expected = {("STATIC_LINK", r) for r in RUNTIMES_OF_KIND[facts["kind"]]}
            said = {(kind, elements[r]["name"]) for kind in ["STATIC_LINK", "DYNAMIC_LINK"]
                    for r in related(program, kind)}
            if program not in linked_checked and said != expected:
                fail(f"{files[program]['fileName']}: the SBOM says it links {sorted(said)}, the program "
                     f"shows {sorted(expected)} (interpreter {facts['interpreter']}, needs {facts['needed']})")
            linked_checked.add(program)
            for kind in ["STATIC_LINK", "DYNAMIC_LINK"]:
                for runtime in related(program, kind):
                    linked[elements[runtime]["name"]] = (kind, elements[runtime])
        expected_licence = {t for part in parts for t in LICENCES_OF[part]}
        if set(package.get("licenseDeclared", "").split(" AND ")) != expected_licence:
            fail(f"{path}: declared {package.get('licenseDeclared')!r}; what it holds is under "
                 f"{' AND '.join(sorted(expected_licence))}")
        # Each runtime under its upstream name, its upstream version and its licence, and the
        # Debian source packages that carry them as the package itself says.
        sources = {}
        for kind, element in linked.values():
            name = element["name"]
            if name not in LICENCES_OF or set(element["licenseDeclared"].split(" AND ")) != set(LICENCES_OF[name]):
                fail(f"{path}: the runtime {name} with the licence {element['licenseDeclared']!r}")
            if not re.fullmatch(r"\d+(\.\d+)+", element.get("versionInfo", "")):
                fail(f"{path}: the runtime {name} has the version {element.get('versionInfo')!r}, no upstream version")
            binaries = 0
            for ref in element.get("externalRefs", []):
                match = re.fullmatch(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=(\S+)", ref["referenceLocator"])
                if match and match.group(3) == "source":
                    sources[match.group(1)] = match.group(2)
                elif match:
                    binaries += 1
                    if element["versionInfo"] != re.sub(r"^\d+:", "", match.group(2)).split("-")[0]:
                        fail(f"{path}: {name} {element['versionInfo']} is not the upstream version of {match.group(2)}")
            if binaries != 1:
                fail(f"{path}: the runtime {name} names {binaries} Debian binary packages with their versions, not one")
        names = {n for n in linked}
        if file_format == "deb":
            built_using = run("dpkg-deb", "--field", f"{release}/{path}", "Static-Built-Using").decode().strip()
            if built_using:
                if sources != entries(built_using) or not {"glibc", "libgcc"} <= names:
                    fail(f"{path}: the SBOM's runtimes {sorted(names)} of {sources}, the package's {built_using}")
            else:
                depends = run("dpkg-deb", "--field", f"{release}/{path}", "Depends").decode().strip()
                expected = {LIBRARY_PACKAGES.get(n, n) for n in entries(depends)}
                if names != expected or {k for k, _ in linked.values()} != {"DYNAMIC_LINK"}:
                    fail(f"{path}: the SBOM's runtimes {sorted(names)}, the package's {sorted(expected)}")
        elif file_format == "zip":
            toolchain = "x86-64" if "-x64" in path else "i686"
            expected = {}
            for binary in [f"g++-mingw-w64-{toolchain}-win32", f"mingw-w64-{toolchain}-dev"]:
                source = run("dpkg-query", "--show", "--showformat=${source:Package} ${source:Version}",
                             binary).decode().split()
                expected[source[0]] = source[1]
            if sources != expected or names != {"libstdc++", "libgcc", "mingw-w64-runtime"}:
                fail(f"{path}: the SBOM's runtimes {sorted(names)} of {sources}, the toolchain's {expected}")

    # Every artifact that SHA256SUMS lists, by its name.
    shipped = {p for p in checksums if ARTIFACT.fullmatch(os.path.basename(p))}
    if shipped - in_sbom:
        fail(f"shipped but not in the SBOM: {sorted(shipped - in_sbom)}")
    print(f"SBOM: {len(in_sbom)} packages, {len(files)} programs, "
          f"{len(document['packages']) - len(in_sbom)} runtimes, {len(relationships)} relationships")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
