# SPDX-License-Identifier: MIT
"""Writes the release's SBOM, an SPDX 2.3 document in JSON, to standard output.

usage: python3 spdx-sbom.py RELEASE-DIR BUILDS VERSION EPOCH

BUILDS has one line for each build, tab-separated: its link kind (static or dynamic), the
source packages with versions that its static programs link in, as the .deb's
Static-Built-Using names them ("glibc (= 2.36-9), gcc-12 (= 12.2.0-14)"), and its files in
RELEASE-DIR, separated by spaces. Every artifact of the release, as the table of artifact kinds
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artifact_kinds  # noqa: E402 (beside this file)

# The licence of each runtime by its Debian source package (THIRD-PARTY-NOTICES.md).
GCC = "GPL-3.0-or-later WITH GCC-exception-3.1"
GLIBC = "LGPL-2.1-or-later"
LICENCES = [
    (r"glibc|cross-toolchain-base(-[a-z]+)?", GLIBC),
    (r"gcc-[0-9]+(-cross(-[a-z]+)?)?|gcc-mingw-w64", GCC),
    (r"llvm-toolchain-[0-9]+", "Apache-2.0 WITH LLVM-exception"),
    (r"mingw-w64", "ZPL-2.1 AND LicenseRef-gdtoa"),
]
# A dynamic program's shared libraries, by the binary package that holds them.
LIBRARIES = {"libc6": GLIBC, "libstdc++6": GCC, "libgcc-s1": GCC}
GDTOA = {
    "licenseId": "LicenseRef-gdtoa",
    "name": "Lucent Technologies and David M. Gay's licence of gdtoa",
    "extractedText": "Permission to use, copy, modify, and distribute this software and its "
    "documentation for any purpose and without fee is hereby granted, provided that the above "
    "copyright notice appear in all copies and that both that the copyright notice and this "
    "permission notice and warranty disclaimer appear in supporting documentation. "
    "(The whole text: THIRD-PARTY-NOTICES.md, \"gdtoa and mingw_pformat\".)",
}
PROGRAMS = re.compile(r"^[^/]+/bin/(temp|template)(\.exe)?$")


def licence_of(source):
    for pattern, licence in LICENCES:
        if re.fullmatch(pattern, source):
            return licence
    sys.exit(f"spdx-sbom: no licence known for the source package {source}")


def spdx_id(kind, text):
    return "SPDXRef-" + kind + "-" + re.sub(r"[^A-Za-z0-9.-]", "-", text)


def digests(data):
    return [
        {"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
        {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()},
    ]


def programs_of(path):
    """The programs of a .tar.gz or .zip: (name in the archive, bytes)."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return [(n, archive.read(n)) for n in sorted(archive.namelist()) if PROGRAMS.match(n)]
    with tarfile.open(path) as archive:
        return [(m.name, archive.extractfile(m).read())
                for m in sorted(archive.getmembers(), key=lambda m: m.name)
                if m.isfile() and PROGRAMS.match(m.name)]


def deb_depends(path):
    return subprocess.run(["dpkg-deb", "--field", path, "Depends"], check=True,
                          capture_output=True, text=True).stdout.strip()


def main():
    release, builds, version, epoch = sys.argv[1:]
    packages, files, relationships = [], [], []
    runtimes = {}
    extracted = []
    built = {}
    for line in open(builds, encoding="utf-8").read().splitlines():
        link, linked, shipped = line.split("\t")
        shipped = shipped.split()
        archives = [f for f in shipped if f.endswith((".tar.gz", ".zip"))]
        if len(archives) != 1:
            sys.exit(f"spdx-sbom: a build of {' '.join(shipped)}: not one .tar.gz or .zip")
        relationship = "STATIC_LINK"
        if link == "dynamic":
            relationship = "DYNAMIC_LINK"
            debs = [f for f in shipped if f.endswith(".deb")]
            linked = deb_depends(f"{release}/{debs[0]}") if debs else ""
        build_runtimes = []
        for entry in filter(None, (e.strip() for e in linked.split(","))):
            match = re.fullmatch(r"(\S+) \((=|>=) ([^)]+)\)", entry)
            if not match:
                sys.exit(f"spdx-sbom: cannot read the runtime '{entry}'")
            name, relation, runtime_version = match.groups()
            runtime = spdx_id("Runtime", f"{name}-{relation}-{runtime_version}")
            if runtime not in runtimes:
                if link == "dynamic":
                    licence = LIBRARIES.get(name, "NOASSERTION")
                    purl = f"pkg:deb/debian/{name}"
                    comment = f"a shared library of Debian's package {name}, version {relation} {runtime_version}, loaded at run time"
                else:
                    licence = licence_of(name)
                    purl = f"pkg:deb/debian/{name}@{runtime_version}?arch=source"
                    comment = f"Debian's source package {name}, linked into the programs"
                    if "LicenseRef-gdtoa" in licence and GDTOA not in extracted:
                        extracted.append(GDTOA)
                runtimes[runtime] = {
                    "SPDXID": runtime,
                    "name": name,
                    "versionInfo": runtime_version if relation == "=" else f">= {runtime_version}",
                    "supplier": "Organization: Debian",
                    "downloadLocation": "NOASSERTION",
                    "filesAnalyzed": False,
                    "licenseConcluded": licence,
                    "licenseDeclared": licence,
                    "copyrightText": "NOASSERTION",
                    "primaryPackagePurpose": "LIBRARY",
                    "comment": comment,
                    "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER",
                                      "referenceType": "purl", "referenceLocator": purl}],
                }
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
            for runtime in build_runtimes:
                relationships.append({"spdxElementId": program, "relationshipType": relationship,
                                      "relatedSpdxElement": runtime})
        if not program_ids:
            sys.exit(f"spdx-sbom: {archives[0]} holds no program")
        for path in shipped:
            built[path] = (link, program_ids)
    for path, row in artifact_kinds.artifacts_in(release, version):
        link, program_ids = built.get(path, ("static", []))
        with open(f"{release}/{path}", "rb") as shipped_file:
            data = shipped_file.read()
        package = spdx_id("Package", path)
        packages.append({
            "SPDXID": package,
            "name": "temp-template" + ("-dynamic" if link == "dynamic" else ""),
            "versionInfo": version,
            "packageFileName": path,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "checksums": [d for d in digests(data) if d["algorithm"] == "SHA256"],
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": "MIT",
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
