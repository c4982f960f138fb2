# SPDX-License-Identifier: MIT
"""Writes the release's SBOM, an SPDX 2.3 document in JSON, to standard output.

usage: python3 spdx-sbom.py RELEASE-DIR BUILDS VERSION EPOCH

BUILDS has one line for each build, tab-separated: its link kind (static or dynamic), the file
that names what its static programs link in (the build's static-runtimes: a line for each
archive, with the Debian binary package that holds it and its source package, with versions),
and its files in RELEASE-DIR, separated by spaces. Each runtime is named as its upstream names
it, with its upstream version, whatever Debian package carries it. Every artifact of the release, as the table of artifact kinds
names them (packaging/artifact-kinds.txt), is a package of the SBOM. The programs are read from the build's .tar.gz or .zip; every
file of the build holds the same programs. A dynamic build's runtimes are the packages its .deb
depends on.
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import tarfile
import time
import uuid
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artifact_kinds  # noqa: E402 (beside this file)
from package_metadata import metadata  # noqa: E402 (beside this file)

# Each runtime archive's upstream project and licence, as that project states it and
# THIRD-PARTY-NOTICES.md quotes it: a table here, for Debian's copyright files of glibc and GCC,
# which carry most of them, are not machine-readable. Any Debian package may carry one (the
# native, the cross and the mingw-w64 toolchains each have their own).
GCC = "GPL-3.0-or-later WITH GCC-exception-3.1"
GLIBC = "LGPL-2.1-or-later"
LLVM = "Apache-2.0 WITH LLVM-exception"
MINGW = "ZPL-2.1 AND LicenseRef-gdtoa"
ARCHIVES = {
    "libc.a": ("glibc", GLIBC),
    "libstdc++.a": ("libstdc++", GCC),
    "libgcc.a": ("libgcc", GCC),
    "libgcc_eh.a": ("libgcc", GCC),
    "libc++.a": ("libc++", LLVM),
    "libc++abi.a": ("libc++abi", LLVM),
    "libmingw32.a": ("mingw-w64-runtime", MINGW),
    "libmingwex.a": ("mingw-w64-runtime", MINGW),
}
# A dynamic program's shared libraries, by the binary package that holds them.
LIBRARIES = {"libc6": ("glibc", GLIBC), "libstdc++6": ("libstdc++", GCC), "libgcc-s1": ("libgcc", GCC)}
GDTOA = {
    "licenseId": "LicenseRef-gdtoa",
    "name": "Lucent Technologies and David M. Gay's licence of gdtoa",
    "extractedText": "Permission to use, copy, modify, and distribute this software and its "
    "documentation for any purpose and without fee is hereby granted, provided that the above "
    "copyright notice appear in all copies and that both that the copyright notice and this "
    "permission notice and warranty disclaimer appear in supporting documentation. "
    "(The whole text: packaging/THIRD-PARTY-NOTICES-windows.txt, \"gdtoa and mingw_pformat\".)",
}
# The programs in an archive (its top folder's bin/), a wheel (its scripts) and an npm package.
PROGRAMS = re.compile(r"^([^/]+/bin|[^/]+\.data/scripts)/(temp|template)(\.exe)?$")
PROGRAMS_KIND_OF_ARCHIVES = [("libmingw32.a", "windows"), ("libc++.a", "static-libc++")]


def upstream_version(debian_version):
    """The upstream part of a Debian version: no epoch, no revision ("1:14.0.6-12" is 14.0.6)."""
    match = re.match(r"(?:\d+:)?(\d+(?:\.\d+)*)", debian_version)
    if not match:
        sys.exit(f"spdx-sbom: no upstream version in {debian_version}")
    return match.group(1)


def purl(package, version, arch):
    return {"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
            "referenceLocator": f"pkg:deb/debian/{package}@{version}?arch={arch}"}


def linked_runtimes(link, linked, debs, release):
    """(SPDXID, runtime element) of each runtime of one build."""
    found = []
    if link == "dynamic":
        depends = deb_field(f"{release}/{debs[0]}", "Depends") if debs else ""
        for entry in filter(None, (e.strip() for e in depends.split(","))):
            match = re.fullmatch(r"(\S+) \((=|>=) ([^)]+)\)", entry)
            if not match or match.group(1) not in LIBRARIES:
                sys.exit(f"spdx-sbom: cannot read the runtime '{entry}'")
            binary, relation, version = match.groups()
            name, licence = LIBRARIES[binary]
            # The version the programs were built and tested against: the package's Depends
            # admits later ones.
            architecture = deb_field(f"{release}/{debs[0]}", "Architecture")
            built = subprocess.run(
                ["dpkg-query", "--show", "--showformat=${Version}", f"{binary}:{architecture}"],
                check=True, capture_output=True, text=True).stdout.strip()
            found.append((f"{binary}-{built}", name, upstream_version(built), licence,
                          [purl(binary, built, architecture)],
                          f"a shared library of Debian's package {binary}, loaded at run time; "
                          f"built against {built}, the package's Depends asks {relation} {version}"))
        return found
    with open(linked, encoding="utf-8") as lines:
        for line in lines.read().splitlines():
            archive, binary, version, architecture, source, source_version = line.split("\t")
            if archive not in ARCHIVES:
                sys.exit(f"spdx-sbom: no upstream known for the runtime archive {archive}")
            name, licence = ARCHIVES[archive]
            found.append((f"{binary}-{name}-{version}", name, upstream_version(version), licence,
                          [purl(binary, version, architecture), purl(source, source_version, "source")],
                          f"{archive}, linked into the programs, of Debian's package {binary} "
                          f"{version}, of its source package {source} {source_version}"))
    return found


def spdx_id(kind, text):
    return "SPDXRef-" + kind + "-" + re.sub(r"[^A-Za-z0-9.-]", "-", text)


def digests(data):
    return [
        {"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
        {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()},
    ]


def programs_kind(link, linked):
    """The kind of programs of a build, as packaging/package-metadata.txt names them."""
    if link == "dynamic":
        return "dynamic"
    with open(linked, encoding="utf-8") as lines:
        archives = {line.split("\t")[0] for line in lines.read().splitlines()}
    return next((kind for archive, kind in PROGRAMS_KIND_OF_ARCHIVES if archive in archives),
                "static-libstdc++")


def programs_of(path):
    """The programs of a .tar.gz, .zip, wheel or npm package: (name in it, bytes)."""
    if path.endswith(".zip") or path.endswith(".whl"):
        with zipfile.ZipFile(path) as archive:
            return [(n, archive.read(n)) for n in sorted(archive.namelist()) if PROGRAMS.match(n)]
    with tarfile.open(path) as archive:
        return [(m.name, archive.extractfile(m).read())
                for m in sorted(archive.getmembers(), key=lambda m: m.name)
                if m.isfile() and PROGRAMS.match(m.name)]


def deb_field(path, field):
    return subprocess.run(["dpkg-deb", "--field", path, field], check=True,
                          capture_output=True, text=True).stdout.strip()


def main():
    release, builds, version, epoch = sys.argv[1:]
    packages, files, relationships = [], [], []
    runtimes = {}
    extracted = []
    built = {}
    kinds = {}  # the SHA-256 of each program: its build's kind of programs and SPDXID
    table = artifact_kinds.rows(version=version)
    for line in open(builds, encoding="utf-8").read().splitlines():
        link, linked, shipped = line.split("\t")
        shipped = shipped.split()
        # The programs are read from the build's archive, the kind the table calls ARCHIVE.
        archives = [f for f in shipped
                    if (artifact_kinds.kind_of(os.path.basename(f), table) or {}).get("purpose") == "ARCHIVE"]
        if len(archives) != 1:
            sys.exit(f"spdx-sbom: a build of {' '.join(shipped)}: not one archive")
        relationship = "DYNAMIC_LINK" if link == "dynamic" else "STATIC_LINK"
        build_runtimes = []
        debs = [f for f in shipped if f.endswith(".deb")]
        for key, name, runtime_version, licence, refs, comment in linked_runtimes(link, linked, debs, release):
            runtime = spdx_id("Runtime", key)
            if "LicenseRef-gdtoa" in licence and GDTOA not in extracted:
                extracted.append(GDTOA)
            runtimes.setdefault(runtime, {
                "SPDXID": runtime,
                "name": name,
                "versionInfo": runtime_version,
                "supplier": "Organization: Debian",
                "downloadLocation": "NOASSERTION",
                "filesAnalyzed": False,
                "licenseConcluded": licence,
                "licenseDeclared": licence,
                "copyrightText": "NOASSERTION",
                "primaryPackagePurpose": "LIBRARY",
                "comment": comment,
                "externalRefs": refs,
            })
            if runtime not in build_runtimes:
                build_runtimes.append(runtime)
        program_ids = []
        for name, data in programs_of(f"{release}/{archives[0]}"):
            program = spdx_id("Program", name)
            files.append({
                "SPDXID": program,
                "fileName": "./" + name,
                "fileTypes": ["BINARY"],
                "checksums": digests(data),
                "licenseConcluded": "NOASSERTION",
                "licenseInfoInFiles": ["NOASSERTION"],
                "copyrightText": "NOASSERTION",
                "comment": "the same bytes in every package of this build",
            })
            program_ids.append(program)
            kinds[hashlib.sha256(data).hexdigest()] = (programs_kind(link, linked), program)
            for runtime in build_runtimes:
                relationships.append({"spdxElementId": program, "relationshipType": relationship,
                                      "relatedSpdxElement": runtime})
        if not program_ids:
            sys.exit(f"spdx-sbom: {archives[0]} holds no program")
        kind = programs_kind(link, linked)
        for path in shipped:
            built[path] = (link, program_ids, kind)
    licences = {}
    project = metadata("none")  # what every package of the release says of itself
    for path, row in artifact_kinds.artifacts_in(release, version):
        with open(f"{release}/{path}", "rb") as shipped_file:
            data = shipped_file.read()
        if path in built:
            link, program_ids, kind = built[path]
            package_kinds = {kind}
        else:
            # Made by the release from the builds' archives: their programs, by checksum.
            link, program_ids, package_kinds = "static", [], set()
            if path.endswith((".whl", ".tgz")):
                for _, program in programs_of(f"{release}/{path}"):
                    kind, program_id = kinds[hashlib.sha256(program).hexdigest()]
                    package_kinds.add(kind)
                    program_ids.append(program_id)
            elif row["purpose"] == "CONTAINER":  # the index, over every build's image
                images = [built[p] for p in built if p.endswith(".oci.tar")]
                package_kinds = {kind for _, _, kind in images}
                program_ids = [program for _, programs, _ in images for program in programs]
        terms = []
        for kind in sorted(package_kinds) or ["none"]:
            if kind not in licences:
                licences[kind] = metadata(kind)["licence"]
            terms += [t for t in licences[kind].split(" AND ") if t not in terms]
        package = spdx_id("Package", path)
        packages.append({
            "SPDXID": package,
            "name": "temp-template" + ("-dynamic" if link == "dynamic" else ""),
            "versionInfo": version,
            "summary": project["summary"],
            "description": project["description"],
            "homepage": project["homepage"],
            "packageFileName": path,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "checksums": [d for d in digests(data) if d["algorithm"] == "SHA256"],
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": " AND ".join(terms),
            "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": row["purpose"],
        })
        relationships.append({"spdxElementId": "SPDXRef-DOCUMENT",
                              "relationshipType": "DESCRIBES", "relatedSpdxElement": package})
        for program in program_ids:
            relationships.append({"spdxElementId": package, "relationshipType": "CONTAINS",
                                  "relatedSpdxElement": program})
    # One release, one namespace: made from what the document describes.
    described = hashlib.sha256(json.dumps([packages, files], sort_keys=True).encode()).hexdigest()
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"temp-template-{version}",
        "documentNamespace": "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_OID, described)),
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(epoch))),
            "creators": ["Tool: temp-template packaging/release"],
        },
        "packages": packages + list(runtimes.values()),
        "files": files,
        "relationships": relationships,
    }
    if extracted:
        document["hasExtractedLicensingInfos"] = extracted
    json.dump(document, sys.stdout, indent=2, sort_keys=True)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
