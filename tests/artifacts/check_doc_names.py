#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The names and numbers the documents state, each against the one place that makes it so.

Every option, cache or environment variable, preset, target and file name that the documents
name, in their prose and in every command block (those that nothing runs included), must exist
where it is made: the project's own in their homes below, CMake's in CMake's lists, artifacts
among what cpack and the release make. A number they state about behaviour must be a bound of
the suite's cases; the Windows versions they name, those the programs' manifest declares.

usage: check_doc_names.py SOURCE_DIR BUILD_DIR CMAKE   (BUILD_DIR: a configured build of this
       machine; CMAKE: the cmake that configured it, whose own variables it lists)
"""

import fnmatch
import glob
import json
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "scripts"))
from tables import read as read_table  # noqa: E402 (the reader of the project's tables)

# What is checked, and where each kind of name is made; a file that moves is one edit here.
DOCUMENTS = ["README.md", "docs/*.md", "man/*.in", "packaging/README-windows.txt.in",
             "packaging/THIRD-PARTY-NOTICES-windows.txt"]
# What the .zip's own documents name must be in the .zip.
ZIP_DOCUMENTS = ["packaging/README-windows.txt.in", "packaging/THIRD-PARTY-NOTICES-windows.txt"]
HOMES = {
    # Options and cache variables of the build, with their 1.0 names.
    "options": "cmake/modules/Options.cmake",
    # The variables that configure the build's other parts: cross targets, dates, man pages.
    "variables": ["cmake/toolchains/linux.cmake", "cmake/modules/Reproducible.cmake",
                  "man/CMakeLists.txt"],
    # Authenticode signing by the build; OpenPGP signing by the release.
    "signing": ["packaging/modules/Signing.cmake", "packaging/release"],
    "presets": "CMakePresets.json",
    # The build's targets: the programs' exported names and the targets one builds by name.
    "exported_targets": "cmake/modules/Install.cmake",
    "alias_targets": "programs/CMakeLists.txt",
    "named_targets": ["CMakeLists.txt", "*/CMakeLists.txt", "cmake/modules/*.cmake",
                      "packaging/modules/*.cmake"],
    # What the .zip holds beside the programs.
    "zip_documents": "cmake/modules/Install.cmake",
    # What cpack makes, configured (in BUILD_DIR), and how it names the other systems' packages.
    "cpack_config": "CPackConfig.cmake",
    "packaging": "packaging/modules/Packaging.cmake",
    "linux_targets": "cmake/linux-targets.txt",
    "windows_targets": "cmake/windows-targets.txt",
    # What the release adds to the packages; and the table of artifact kinds, whose patterns
    # (VERSION for the version) name what its makers write.
    "release": "packaging/release",
    "artifact_table": "packaging/artifact-kinds.txt",
    "manifest": "programs/windows/program.manifest.in",
    "subsystem_version": "cmake/modules/Hardening.cmake",
    "zero_answer_cases": "tests/black-box/write_failure_test.cpp",
    # The bounds the test address_space holds the programs' start-up to.
    "address_space_bounds": "tests/CMakeLists.txt",
}

# Microsoft's identifiers of the Windows versions a manifest may declare, oldest first, with the
# version number of each, which a program's subsystem version names as the oldest it runs on.
SUPPORTED_OS = [
    ("Vista", "e2011457-1546-43c5-a5fe-008deee3d3f0", "6.0"),
    ("7", "35138b9a-5d96-4fbd-8e2d-a2440225f93a", "6.1"),
    ("8", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "6.2"),
    ("8.1", "1f676c76-80e1-4239-95bb-83d0f6d0da78", "6.3"),
    # 11 too: it has no identifier of its own.
    ("10", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "10.0"),
]
COUNT_WORDS = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7,
               "eight": 8, "nine": 9, "ten": 10}

source_dir, build_dir, cmake = sys.argv[1:4]
failures = []
checked = {kind: 0 for kind in ("variables", "CMake's variables", "presets", "targets", "files",
                                "artifacts", "files of the .zip", "numbers", "windows versions")}


def fail(where, message):
    failures.append(f"{where}: {message}")


def read(path):
    with open(os.path.join(source_dir, path), encoding="utf-8") as file:
        return file.read()


def paths(patterns):
    patterns = [patterns] if isinstance(patterns, str) else patterns
    found = []
    for pattern in patterns:
        found += sorted(os.path.relpath(p, source_dir)
                        for p in glob.glob(os.path.join(source_dir, pattern)))
    return found


def text_of(patterns):
    return "\n".join(read(p) for p in paths(patterns))


def tracked_files():
    if os.path.isdir(os.path.join(source_dir, ".git")) and shutil.which("git"):
        listed = subprocess.run(["git", "-C", source_dir, "ls-files"], capture_output=True,
                                text=True, check=True).stdout.split("\n")
        return {p for p in listed if p}
    # A source package holds the tracked files and nothing else.
    found = set()
    for folder, subfolders, files in os.walk(source_dir):
        subfolders[:] = [s for s in subfolders if not (folder == source_dir and s == "build")]
        found |= {os.path.relpath(os.path.join(folder, f), source_dir) for f in files}
    return found


# The documents, each line with where it is; the roff of the man pages as plain words.
lines = []
for document in paths(DOCUMENTS):
    for number, line in enumerate(read(document).split("\n"), 1):
        if document.startswith("man/"):
            line = re.sub(r"\\f[BIRP]|\\&|\\\(..", "", line).replace("\\-", "-")
        # The markers of command blocks name the files of examples, not of the tree.
        if not line.startswith("<!-- doc-test: suite "):
            lines.append((f"{document}:{number}", document, line))


def occurrences(pattern):
    for where, document, line in lines:
        for match in re.finditer(pattern, line):
            yield where, document, match


# --- Options and variables.
options_text = read(HOMES["options"])
declared = set()
for suffix in re.findall(r"^\s*temp_template_option\((\w+)", options_text, re.M):
    declared |= {"TEMP_TEMPLATE_" + suffix, "FIXED_OUTPUT_" + suffix}
declared |= set(re.findall(r"^\s*option\((TEMP_TEMPLATE_\w+)", options_text, re.M))
declared |= set(re.findall(r"^\s*set\((TEMP_TEMPLATE_\w+)\s[^)]*\bCACHE\b", options_text, re.M))
for home in paths(HOMES["variables"]):
    # Set there, or the toolchain's input, which it passes on to its checks' builds.
    declared |= set(re.findall(r"\b(?:set|option|string\(TIMESTAMP|"
                               r"CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)[( ](TEMP_TEMPLATE_\w+)",
                               read(home)))
for home in paths(HOMES["signing"]):
    text = read(home)
    # Read from the environment: the shell's ${NAME...} or $NAME; CMake's $ENV{NAME}, or
    # $ENV{PREFIX${setting}} for each setting of the loop it is in.
    declared |= set(re.findall(r"\$\{?((?:TEMP_TEMPLATE|FIXED_OUTPUT)_\w+)", text))
    declared |= set(re.findall(r"\$?ENV\{(\w+)\}", text))
    for settings, body in re.findall(r"foreach\(setting IN ITEMS ([\w ]+)\)((?:.*\n)*?)endforeach",
                                     text):
        for prefix in re.findall(r"\b(\w+_)\$\{setting\}", body):
            declared |= {prefix + setting for setting in settings.split()}
for where, _, match in occurrences(r"\b(?:TEMP_TEMPLATE|FIXED_OUTPUT)_[A-Z0-9_]*(?:[A-Z0-9]|_\*)"):
    name = match.group(0)
    checked["variables"] += 1
    if name.endswith("*"):
        if not any(d.startswith(name[:-1]) for d in declared):
            fail(where, f"{name}: no option or variable of that prefix exists")
    elif name not in declared:
        fail(where, f"{name}: no option or variable of that name exists")

# CMake's own variables, as that CMake lists them (CMAKE_<LANG>_COMPILER stands for several);
# CPack's, as its module documents them, and set where the packages are configured.
def cmake_help(*arguments):
    return subprocess.run([cmake, *arguments], capture_output=True, text=True, check=True).stdout


cmake_variables = [re.sub(r"<[A-Za-z_-]+>", "[A-Za-z0-9_]+", re.escape(name).replace(r"\<", "<")
                          .replace(r"\>", ">"))
                   for name in cmake_help("--help-variable-list").split()]
cpack_documented = set(re.findall(r"\bCPACK_\w+", cmake_help("--help-module", "CPack")))
packaging_set = set(re.findall(r"\bset\((CPACK_\w+)", read(HOMES["packaging"])))
for where, _, match in occurrences(r"\b(?:CMAKE|CPACK)_[A-Z0-9_]*[A-Z0-9]\b"):
    name = match.group(0)
    checked["CMake's variables"] += 1
    if name.startswith("CMAKE_"):
        if not any(re.fullmatch(pattern, name) for pattern in cmake_variables):
            fail(where, f"{name}: CMake has no variable of that name")
    elif name not in cpack_documented or name not in packaging_set:
        fail(where, f"{name}: not a CPack variable that the packaging module sets")

# --- Presets, by the kind the command takes.
preset_kinds = {"configurePresets": set(), "buildPresets": set(), "testPresets": set(),
                "packagePresets": set(), "workflowPresets": set()}


def read_presets(path):
    with open(os.path.join(source_dir, path), encoding="utf-8") as file:
        presets = json.load(file)
    for kind, names in preset_kinds.items():
        names |= {p["name"] for p in presets.get(kind, []) if not p.get("hidden")}
    for included in presets.get("include", []):
        read_presets(os.path.join(os.path.dirname(path), included))


read_presets(HOMES["presets"])
command_kinds = [(r"cmake --workflow", "workflowPresets"), (r"cmake --build", "buildPresets"),
                 (r"ctest", "testPresets"), (r"cpack", "packagePresets"),
                 (r"cmake", "configurePresets"), (r"packaging/release", "configurePresets")]


def check_preset(where, name, kind):
    if re.fullmatch(r"[A-Z]+", name):
        return  # a placeholder: NAME, X
    checked["presets"] += 1
    if re.search(r"[A-Z]", name):
        pattern = re.sub(r"[A-Z]+", "[a-z0-9]+", name)  # linux-DEBIAN: one of several
        if not any(re.fullmatch(pattern, p) for p in preset_kinds[kind]):
            fail(where, f"{name}: no {kind[:-7]} preset of that form")
    elif name not in preset_kinds[kind]:
        fail(where, f"{name}: no {kind[:-7]} preset of that name")


for where, _, match in occurrences(r"(cmake --workflow|cmake --build|ctest|cpack|cmake|"
                                   r"packaging/release)\b[^`|#]*?--preset[= ]([A-Za-z0-9_-]+)"):
    kind = next(k for c, k in command_kinds if re.fullmatch(c, match.group(1)))
    check_preset(where, match.group(2), kind)
# The table of presets, in docs/building.md: the first column of its rows (the options' table
# names options).
for where, document, match in occurrences(r"^\| `([A-Za-z0-9_-]+)`"):
    if document == "docs/building.md" and not match.group(1).startswith("TEMP_TEMPLATE_"):
        check_preset(where, match.group(1), "configurePresets")

# --- Targets.
exported = set()
if re.search(r"NAMESPACE temp_template::", read(HOMES["exported_targets"])):
    loop = re.search(r"foreach\(program IN ITEMS ([\w ]+)\)\n(?:.*\n)*?"
                     r"\s*add_executable\(temp_template::\$\{program\} ALIAS",
                     read(HOMES["alias_targets"]))
    if loop:
        exported = set(loop.group(1).split())
for where, _, match in occurrences(r"\btemp_template::(\w+)"):
    checked["targets"] += 1
    if match.group(1) not in exported:
        fail(where, f"temp_template::{match.group(1)}: the programs export no such target")
named_targets = set()
for home in paths(HOMES["named_targets"]):
    named_targets |= set(re.findall(r"\badd_(?:custom_target|executable|library)\(([\w-]+)",
                                    read(home)))
for where, _, match in occurrences(r"--target[= ]([\w-]+)"):
    checked["targets"] += 1
    if match.group(1) not in named_targets:
        fail(where, f"{match.group(1)}: the build has no target of that name")

# --- Files of the tree, in prose, links and command blocks.
tracked = tracked_files()
top_level = {p.split("/")[0] for p in tracked}


def exists(path):
    path = os.path.normpath(path)
    return any(fnmatch.fnmatchcase(p, path) or p.startswith(path + "/") for p in tracked)


for where, document, match in occurrences(r"\]\(([^)#\s]+)(?:#[^)]*)?\)"):
    target = match.group(1)
    checked["files"] += "://" not in target
    if "://" not in target and not exists(os.path.join(os.path.dirname(document), target)):
        fail(where, f"{target}: the link leads to no file of the tree")
for where, document, match in occurrences(r"(?<![\w./~$+-])((?:\.?[\w+-]+/)*[\w.*+-]*[\w*+])"):
    token = match.group(1)
    first = token.split("/")[0]
    if first not in top_level or (first == token and first not in tracked and "." not in token):
        continue  # not a name of the tree (a word, a program, a folder of the build)
    if first == token and not re.search(r"[A-Z.]", token):
        continue  # a plain word that happens to be a folder's name: programs, tests
    if re.search(r"[A-Z]{3,}", token.split("/")[-1]) and not exists(token):
        if re.sub(r"[A-Z]{3,}", "*", token) != token and exists(re.sub(r"[A-Z]{3,}", "*", token)):
            continue  # a placeholder: linux-DEBIAN
    checked["files"] += 1
    if not exists(token) and not exists(os.path.join(os.path.dirname(document), token)):
        fail(where, f"{token}: no file of the tree has that name")

# --- What cpack and the release make, named with VERSION in place of the version.
cpack = {}
with open(os.path.join(build_dir, HOMES["cpack_config"]), encoding="utf-8") as file:
    for name, value in re.findall(r'^set\((CPACK_\w+) "(.*)"\)$', file.read(), re.M):
        cpack[name] = value
version = cpack["CPACK_PACKAGE_VERSION"]
packaging_text = read(HOMES["packaging"])
architectures = {row[column] for row in read_table(os.path.join(source_dir, HOMES["linux_targets"]))
                 for column in ("debian", "rpm", "oci")}
windows_names = {row["name"] for row in read_table(os.path.join(source_dir, HOMES["windows_targets"]))}
architectures |= windows_names
systems = {"linux"} | ({"windows"} if windows_names and "windows-" in packaging_text else set())
archive_extensions = {"TGZ": ".tar.gz", "ZIP": ".zip"}


def shape(name):
    """A name with its version, system and architecture as placeholders, the dynamic build's
    suffix dropped: the shape every build's file of that kind shares."""
    name = name.replace(version, "VERSION").replace("-dynamic", "")
    for architecture in sorted(architectures, key=len, reverse=True):
        name = re.sub(rf"(?<=[-_.]){re.escape(architecture)}(?=[-_.]|$)", "ARCH", name)
    return re.sub(rf"\b(?:{'|'.join(systems)})-ARCH", "SYSTEM-ARCH", name)


made = {cpack["CPACK_DEBIAN_FILE_NAME"], cpack.get("CPACK_RPM_FILE_NAME", ""),
        cpack["CPACK_SOURCE_PACKAGE_FILE_NAME"] + ".tar.gz", cpack["CPACK_PACKAGE_FILE_NAME"]}
for generator, extension in archive_extensions.items():
    if re.search(rf"set\(CPACK_GENERATOR [^)]*\b{generator}\b", packaging_text):
        made.add(cpack["CPACK_PACKAGE_FILE_NAME"] + extension)
made.add(cpack["CPACK_PACKAGE_FILE_NAME"] + ".oci.tar")  # packaging/modules/ContainerImage.cmake
release_text = read(HOMES["release"])
release_names = r"[\w.$-]*(?:temp-template|SHA256SUMS|InRelease|Release\.gpg|repomd\.xml)[\w.$-]*"
for name in re.findall(release_names, release_text):
    made.add(name.replace("$version", version).rstrip("."))
if '"$file.asc"' in release_text:
    made |= {name + ".asc" for name in set(made)}
made_shapes = {shape(name) for name in made if name}
table_patterns = [row["pattern"] for row in read_table(os.path.join(source_dir, HOMES["artifact_table"]))]
for where, document, match in occurrences(
        # In a relative path (./, a folder), not a system's file named after the project.
        r"(?<![\w/.$:-])(?:\./|[\w.-]+/)*"
        r"((?:temp-template[-_*][\w.*-]*|SHA256SUMS[\w.]*|InRelease|Release\.gpg|repomd\.xml))"):
    token = match.group(1).rstrip(".")
    if not ("VERSION" in token or not token.startswith("temp-template")
            or re.search(r"\.(deb|rpm|tar\.gz|zip|oci\.tar|asc|json|sha256)$", token)):
        continue  # a package's name, not a file's
    checked["artifacts"] += 1
    if cpack.get("CPACK_PACKAGE_CHECKSUM") == "SHA256":
        token = re.sub(r"\.sha256$", "", token)
    if "*" in token:  # a pattern, as the table of artifact kinds writes it
        if token not in table_patterns:
            fail(where, f"{token}: no kind of artifact has that pattern")
    elif shape(token) not in made_shapes and not any(fnmatch.fnmatchcase(token, pattern)
                                                     for pattern in table_patterns):
        fail(where, f"{token}: neither cpack nor the release makes a file of that name")

# --- The .zip's files, as its documents name them.
zip_files = set(re.findall(r'"\$\{PROJECT_BINARY_DIR\}/([\w-]+\.txt)"',
                           read(HOMES["zip_documents"])))
zip_files |= {f"bin\\{program}.exe" for program in exported}
# A .txt or .md, a program, or the name of a file of the tree (LICENSE), which the .zip may
# hold under another name.
for where, document, match in occurrences(
        r"\b[A-Z][\w-]+\.(?:txt|md)\b|\bbin\\[\w-]+\.exe\b|\b[A-Z][A-Z-]+\b"):
    if document in ZIP_DOCUMENTS and (match.group(0) in tracked or "." in match.group(0)):
        checked["files of the .zip"] += 1
        if match.group(0) not in zip_files:
            fail(where, f"{match.group(0)}: the .zip holds no such file")

# --- Numbers about behaviour, against the cases at their bounds.
cases = read(HOMES["zero_answer_cases"])
zero_case_status = {COUNT_WORDS.get(word): int(status) for word, status in re.findall(
    r'\{"zero_(\w+)_times_then_taken",[^}]*?,\s*(\d)\s*,\s*(?:std::nullopt|E[A-Z]+)', cases)}
def occurrences_in_sentences(pattern):
    """Matches of pattern that may run over a line end, where the words are spaced by \\s+."""
    for document in paths(DOCUMENTS):
        text = read(document)
        for match in re.finditer(pattern, text):
            yield f"{document}:{text.count(chr(10), 0, match.start()) + 1}", document, match


for where, _, match in occurrences_in_sentences(
        r"\b(\w+)\s+(?:such\s+answers\s+in\s+a\s+row|writes\s+that\s+take\s+nothing)"):
    count = COUNT_WORDS.get(match.group(1).lower())
    checked["numbers"] += 1
    if zero_case_status.get(count) != 1 or zero_case_status.get((count or 0) - 1) != 0:
        phrase = " ".join(match.group(0).split())
        fail(where, f"'{phrase}': the suite has no case where {match.group(1)} answers of 0 "
             "fail a write and one fewer does not")

# The address space start-up needs: a figure the documents give is a bound the suite holds, not
# an amount measured on one kernel.
bounds = {int(kib) / 1024 for kib in
          re.findall(r"set\(address_space_bound_kib (\d+)\)", read(HOMES["address_space_bounds"]))}
for document in paths(DOCUMENTS):
    text = read(document)
    # Paragraphs: between blank lines, or roff's .PP.
    for paragraph in re.finditer(r"(?:(?!\.PP$)[^\n]+\n?)+", text, re.M):
        if not re.search(r"address\s+space|ulimit \\?-v", paragraph.group(0)):
            continue
        for figure in re.finditer(r"(\d+(?:\.\d+)?)\s*(MiB|KiB)", paragraph.group(0)):
            checked["numbers"] += 1
            mib = float(figure.group(1)) / (1024 if figure.group(2) == "KiB" else 1)
            if mib not in bounds:
                line = text.count("\n", 0, paragraph.start() + figure.start()) + 1
                fail(f"{document}:{line}", f"{figure.group(0)} of address space: the test "
                     f"address_space holds start-up to {sorted(bounds)} MiB, no other figure")

# --- The Windows versions, against the manifest.
manifest = read(HOMES["manifest"]).lower()
declared_versions = [name for name, guid, _ in SUPPORTED_OS if guid in manifest]
subsystem = re.search(r"--subsystem,console:([\d.]+)", read(HOMES["subsystem_version"]))
subsystem = subsystem.group(1) if subsystem else "none"
oldest = next((name for name, _, number in SUPPORTED_OS if number == subsystem), None)
if not declared_versions or oldest != declared_versions[0]:
    fail(HOMES["manifest"], f"declares Windows {', '.join(declared_versions) or 'nothing'}, "
         f"where the subsystem version {subsystem} admits Windows {oldest} on")
for where, _, match in occurrences(r"\bsubsystem (?:and OS )?version ([\d.]+\d)"):
    checked["windows versions"] += 1
    if match.group(1) != subsystem:
        fail(where, f"subsystem version {match.group(1)}: the programs are linked with {subsystem}")
for where, _, match in occurrences(r"\bWindows (Vista|7|8\.1|8|10|11) to (\d+)\b"):
    checked["windows versions"] += 1
    if not declared_versions or match.group(1) != declared_versions[0] or match.group(2) != "11" \
            or declared_versions[-1] != "10":
        fail(where, f"'{match.group(0)}': the manifest declares Windows "
             f"{', '.join(declared_versions) or 'nothing'} (10's identifier covers 11)")

# A kind of name the documents no longer seem to name is a check that has stopped reading them.
for kind, count in checked.items():
    if count == 0:
        fail(kind, "the documents name none: the check no longer finds them")
for failure in failures:
    print(failure, file=sys.stderr)
print("documents' names checked: " + ", ".join(f"{count} {kind}" for kind, count in checked.items())
      + f"; {len(failures)} failed")
sys.exit(1 if failures else 0)
