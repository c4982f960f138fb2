# SPDX-License-Identifier: MIT
"""Checks a release's SBOM against the release itself.

usage: python3 check_sbom.py RELEASE-DIR

The document has the shape of SPDX 2.3 (JSON); every package it names is a file of the release
with that checksum; every program it lists is in each package said to contain it, with its
checksums; the runtimes of a .deb's programs are those of its Static-Built-Using (static) or
Depends (dynamic) field, their licences with MIT those of the .rpm's License, and the Windows
programs' those of the installed mingw-w64 toolchain. Every package of programs that the release
ships is in it.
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging"))
import artifact_kinds  # noqa: E402 (the table of artifact kinds)

failures = []
# The runtimes under their upstream names, with the licences their projects state
# (THIRD-PARTY-NOTICES.md), and the Debian packages of the shared ones.
GCC = "GPL-3.0-or-later WITH GCC-exception-3.1"
LLVM = "Apache-2.0 WITH LLVM-exception"
UPSTREAM_LICENCES = {"glibc": "LGPL-2.1-or-later", "libstdc++": GCC, "libgcc": GCC, "libc++": LLVM,
                     "libc++abi": LLVM, "mingw-w64-runtime": "ZPL-2.1 AND LicenseRef-gdtoa"}
SHARED_LIBRARIES = {"libc6": "glibc", "libstdc++6": "libstdc++", "libgcc-s1": "libgcc"}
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


def programs_in(path):
    """{program name: bytes} of the programs in a package of the release."""
    wanted = re.compile(r"(^|/)(bin)/(temp|template)(\.exe)?$")

    def from_tar(archive):
        return {os.path.basename(m.name): archive.extractfile(m).read()
                for m in archive.getmembers() if m.isfile() and wanted.search(m.name)}

    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return {os.path.basename(n): archive.read(n) for n in archive.namelist() if wanted.search(n)}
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
        with tarfile.open(path) as layout:
            blob = lambda digest: layout.extractfile("blobs/sha256/" + digest.split(":")[1]).read()
            index = json.loads(layout.extractfile("index.json").read())
            manifest = json.loads(blob(index["manifests"][0]["digest"]))
            layer = blob(manifest["layers"][0]["digest"])
        with tarfile.open(fileobj=io.BytesIO(layer)) as archive:
            return from_tar(archive)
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

    # Every package is a file of the release, with its checksum, and holds its programs.
    with open(f"{release}/SHA256SUMS", encoding="utf-8") as listed:
        checksums = {name.strip(): digest for digest, name in
                     (line.split(None, 1) for line in listed.read().splitlines())}
    in_sbom = set()
    version = document["name"].removeprefix("temp-template-")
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
        row = artifact_kinds.kind_of(os.path.basename(path), artifact_kinds.rows(version=version))
        if row is None or package.get("primaryPackagePurpose") != row["purpose"]:
            fail(f"{path}: the SBOM calls it {package.get('primaryPackagePurpose')}, the table "
                 f"{row and row['purpose']}")
        programs = programs_in(f"{release}/{path}") if row and row["scope"] == "build" else {}
        contained = related(package["SPDXID"], "CONTAINS")
        names = sorted(os.path.basename(files[c]["fileName"]) for c in contained)
        if names != sorted(programs):
            fail(f"{path}: holds {sorted(programs)}, the SBOM says {names}")
        for program in contained:
            name = os.path.basename(files[program]["fileName"])
            expected = {c["algorithm"]: c["checksumValue"] for c in files[program]["checksums"]}
            actual = sums(programs.get(name, b""))
            if any(expected[a] != actual[a] for a in expected):
                fail(f"{path}: {name} is not the program of the SBOM's checksums")
        linked = {}
        for program in contained:
            for kind in ["STATIC_LINK", "DYNAMIC_LINK"]:
                for runtime in related(program, kind):
                    linked[elements[runtime]["name"]] = (kind, elements[runtime])
        # Each runtime under its upstream name, its upstream version and its licence, and the
        # Debian source packages that carry them as the package itself says.
        sources = {}
        for kind, element in linked.values():
            name = element["name"]
            if name not in UPSTREAM_LICENCES or element["licenseDeclared"] != UPSTREAM_LICENCES[name]:
                fail(f"{path}: the runtime {name} with the licence {element['licenseDeclared']!r}")
            for ref in element.get("externalRefs", []):
                match = re.fullmatch(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=(\S+)", ref["referenceLocator"])
                if match and match.group(3) == "source":
                    sources[match.group(1)] = match.group(2)
                elif match and element["versionInfo"] != re.sub(r"^\d+:", "", match.group(2)).split("-")[0]:
                    fail(f"{path}: {name} {element['versionInfo']} is not the upstream version of {match.group(2)}")
        names = {n for n in linked}
        if path.endswith(".deb"):
            built_using = run("dpkg-deb", "--field", f"{release}/{path}", "Static-Built-Using").decode().strip()
            if built_using:
                if sources != entries(built_using) or not {"glibc", "libgcc"} <= names:
                    fail(f"{path}: the SBOM's runtimes {sorted(names)} of {sources}, the package's {built_using}")
            else:
                depends = run("dpkg-deb", "--field", f"{release}/{path}", "Depends").decode().strip()
                expected = {SHARED_LIBRARIES.get(n, n) for n in entries(depends)}
                if names != expected or {k for k, _ in linked.values()} != {"DYNAMIC_LINK"}:
                    fail(f"{path}: the SBOM's runtimes {sorted(names)}, the package's {sorted(expected)}")
        elif path.endswith(".rpm"):
            licence = run("rpm", "--query", "--package", "--queryformat", "%{LICENSE}",
                          f"{release}/{path}").decode()
            terms = {"MIT"} | {t for _, e in linked.values() if _ == "STATIC_LINK"
                               for t in e["licenseDeclared"].split(" AND ")}
            if terms != set(licence.split(" AND ")):
                fail(f"{path}: License {licence!r}, the SBOM's runtimes say {sorted(terms)}")
        elif path.endswith(".zip"):
            toolchain = "x86-64" if "-x64" in path else "i686"
            expected = {}
            for binary in [f"g++-mingw-w64-{toolchain}-win32", f"mingw-w64-{toolchain}-dev"]:
                source = run("dpkg-query", "--show", "--showformat=${source:Package} ${source:Version}",
                             binary).decode().split()
                expected[source[0]] = source[1]
            if sources != expected or names != {"libstdc++", "libgcc", "mingw-w64-runtime"}:
                fail(f"{path}: the SBOM's runtimes {sorted(names)} of {sources}, the toolchain's {expected}")

    # Every artifact that SHA256SUMS lists, as the table of artifact kinds names them.
    version = document["name"].removeprefix("temp-template-")
    table = artifact_kinds.rows(version=version)
    shipped = {p for p in checksums if any(
        os.path.normpath(os.path.dirname(p) or ".") == os.path.normpath(r["folder"])
        and artifact_kinds.kind_of(os.path.basename(p), [r]) for r in table)}
    if shipped - in_sbom:
        fail(f"shipped but not in the SBOM: {sorted(shipped - in_sbom)}")
    print(f"SBOM: {len(in_sbom)} packages, {len(files)} programs, "
          f"{len(document['packages']) - len(in_sbom)} runtimes, {len(relationships)} relationships")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
