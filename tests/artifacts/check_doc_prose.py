# SPDX-License-Identifier: MIT
"""The users' and maintainers' documents and the man pages hold no command that nothing runs,
and no version that nothing checks.

- A command given in a sentence (a Markdown code span, a man page's bold text) is one that the
  tree runs: a line of a script or CMake file (its comments aside), or of a command block of
  the documents (which tests/artifacts/check_doc_commands.sh runs, or which says why nothing
  can). A command is two words or more whose first is a program (on the path, the tree's own,
  or a tool CI installs), or a command's options; words in capitals are placeholders.
- A man page's example, `$ COMMAND` and the lines it prints, prints them, with the programs
  on the path.
- A version the documents state of a tool, in a sentence or an example, is the one its home
  gives (HOMES below).

usage: check_doc_prose.py SOURCE-DIR PROGRAMS-DIR [MAN-PAGE...]   (the pages as built)
"""

import os
import re
import shlex
import shutil
import subprocess
import sys

DOCUMENTS = ["README.md", "docs/installing.md", "docs/contributing.md", "docs/building.md", "docs/packaging.md", "docs/design.md", "bench/README.md"]
# Tools CI installs that a maintainer's machine may lack.
CI_TOOLS = {"npm", "node", "twine", "dnf", "rpm", "rpmkeys", "rpmlint", "podman", "skopeo", "gpg", "wine", "valgrind",
            "lintian", "reuse", "osslsigncode", "createrepo_c", "debootstrap", "prlimit", "readelf", "go"}


# How CI itself is started, on a fresh clone.
CI_COMMAND = "bash .ci/run"
# Commands a document names to say what a thing is, not to have it run; each with why.
NAMED_NOT_GIVEN = {
    "npm exec": "npm's way of starting a package's program, named for what it puts in front",
    "readelf -n": "where a program's ELF note is shown",
    "prlimit --as": "the name of a limit, as ulimit -v is",
    "ulimit -f": "the name of a limit (RLIMIT_FSIZE)",
}


def version_of(command, pattern):
    """The first match of PATTERN in what COMMAND prints, or None where it is missing."""
    try:
        out = subprocess.run(command, capture_output=True, text=True, check=False).stdout
    except OSError:
        return None
    match = re.search(pattern, out)
    return match.group(1) if match else None


def os_release(field):
    with open("/etc/os-release", encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line).get(field, "").strip('"')


def read(source, path):
    with open(os.path.join(source, path), encoding="utf-8") as f:
        return f.read()


def debian_release(source):
    """This machine's Debian release, where it is the one the checks' Debian roots are made of."""
    return os_release("VERSION_ID") if os_release("VERSION_CODENAME") in read(
        source, "tests/release/release_check_helpers.sh") else None


def clang_major(source):
    return version_of(["clang++", "--version"], r"clang version (\d+)")


def clang_runtime_installed(source):
    """Debian's clang's version, where CI installs the runtime package of that version."""
    major = clang_major(source)
    return major if f"libclang-rt-{major}-dev" in read(source, ".ci/run") else None


# A home that cannot say here: Go's is the go that runs the examples, which a maintainer's
# machine may lack; CI installs it (golang-go), so there it must answer.
UNCHECKED = "unchecked"


def go_version(source):
    version = version_of(["go", "env", "GOVERSION"], r"^go(\d+\.\d+)")
    return version or (None if os.environ.get("CI") else UNCHECKED)


# Statements of a version: a pattern of the documents, its version's group, and its home, a
# function of the source tree that gives the version that holds.
HOMES = [
    (r"\bDebian (?:GNU/Linux )?(\d+)\b", debian_release),
    (r"\b(?:ld\.lld|LLD|lld) (\d+)\b", lambda s: version_of(["ld.lld", "--version"], r"LLD (\d+)")),
    (r"\b(?:Clang|clang) (\d+)\b", clang_major),
    (r"\blibclang-rt-(\d+)-dev\b", clang_runtime_installed),
    (r"\b(?:CMake |cmake_minimum_required\(VERSION )(\d+\.\d+)\b",
     lambda s: re.search(r"cmake_minimum_required\(VERSION (\d+\.\d+)", read(s, "CMakeLists.txt")).group(1)),
    (r"\bPython (\d+\.\d+)\b",
     lambda s: re.search(r"Requires-Python: >=(\d+\.\d+)", read(s, "packaging/python/make-wheel.py")).group(1)),
    (r"(?m)^go (\d+\.\d+)$", go_version),
    # Nothing here holds a Node.js version: the examples run on whichever Node.js is there.
    (r"\bNode(?:\.js)? (\d+)\b", lambda s: None),
    (r"\bSPDX (\d+\.\d+)\b", lambda s: re.search(r'"SPDX-(\d+\.\d+)"', read(s, "packaging/spdx-sbom.py")).group(1)),
]
# Names after which a number is a version the documents state; each must have a home above.
VERSIONED = r"\b(CMake|Python|Node\.js|Go|GCC|gcc|g\+\+|Clang|clang|LLVM|LLD|lld|ld\.lld|Debian|glibc|SPDX|wine|qemu)[ -](\d+(?:\.\d+)*)\b"


# Where a document's generated part starts: bench/run writes the report below it, versions
# included, from the tools of the run.
GENERATED = "<!-- The rest of this file is written by bench/run --readme. -->"
# Documents whose command blocks tests/artifacts/check_doc_commands.sh does not read: each
# command of a block is one the tree runs, unless the block's first line says why not.
BLOCKS_CHECKED_HERE = ["bench/README.md"]


def block_commands(text):
    """The commands of TEXT's command blocks, but those of blocks that say why nothing runs them."""
    commands = []
    for block in re.findall(r"^```sh\n(.*?)^```", text, flags=re.S | re.M):
        if block.splitlines()[0].startswith("# Not run by CI: "):
            continue
        commands += [re.sub(r"\s+#.*$", "", line).strip() for line in block.splitlines()
                     if line.strip() and not line.lstrip().startswith("#")]
    return commands


def without_blocks(text):
    return re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)


def prose_spans(path, text):
    if path.endswith(".md"):
        return re.findall(r"`([^`\n]+)`", without_blocks(text))
    # A man page: bold text, its arguments as roff has them; the examples are run apart.
    text = re.sub(r"^\.EX$.*?^\.EE$", "", text, flags=re.S | re.M)
    spans = []
    for macro, arguments in re.findall(r"^\.(B|BR|RB) (.*)$", text, flags=re.M):
        words = shlex.split(arguments.replace("\\", "\\\\"))
        bold = {"B": slice(None), "BR": slice(0, None, 2), "RB": slice(1, None, 2)}[macro]
        spans += [" ".join(words)] if macro == "B" else words[bold]
    spans += re.findall(r"\\fB(.*?)\\f[RP]", text)
    return [s.replace("\\-", "-") for s in spans]


def commands_of(span, source):
    """The commands SPAN gives, one for each part of a pipeline or list."""
    commands = []
    for part in re.split(r"\s*(?:&&|\|\||;|\|)\s*", span.strip()):
        words = part.split()
        if words and words[0] in ("sudo", "$"):
            words = words[1:]
        if len(words) < 2:
            continue
        first = words[0]
        tree_program = os.path.join(source, first)
        if (first.startswith("-") or first in CI_TOOLS or shutil.which(first) or first in ("ulimit", "cd")
                or (os.path.isfile(tree_program) and os.access(tree_program, os.X_OK))):
            commands.append(" ".join(words))
    return commands


def pattern_of(command):
    """A command as a pattern of how the tree runs it: its words in order on one line, with
    whatever the tree puts between them (options, quotes, the folder of a path); the program
    by its name or a variable that holds it. Placeholders (words in capitals) and globs match
    any word."""
    parts = []
    for word in command.split():
        piece = re.escape(word)
        piece = re.sub(r"[A-Z][A-Z0-9_]+", r"\\S+", piece)
        parts.append(piece.replace(r"\*", r"\S*"))
    parts[0] = r"(?i:" + parts[0] + r")"
    return r"(?<![\w-])" + r"[^\n]*?".join(parts) + r"(?![\w])"


def run_corpus(source):
    """What the tree runs: every file but the documents' prose and the man pages, and the
    command blocks of the documents."""
    texts = []
    for top, folders, files in os.walk(source):
        folders[:] = [f for f in folders if f not in (".git", "build") and not f.startswith("build-")]
        for name in files:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, source)
            if relative.startswith("man/") or relative in BLOCKS_CHECKED_HERE:
                continue
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except (UnicodeDecodeError, OSError):
                continue
            if name.endswith(".md"):
                text = "\n".join(re.findall(r"^```\w*\n(.*?)^```", text, flags=re.S | re.M))
            # What a comment says is run is not run.
            texts.append(re.sub(r"^[ \t]*(?:#|//).*$", "", text, flags=re.M))
    texts.append(CI_COMMAND)
    # Line continuations joined, so that a command spread over lines is one.
    return re.sub(r"\\\n\s*", " ", "\n".join(texts))


def man_examples(text):
    """Each `$ COMMAND` of a man page's examples and the lines it prints, as roff shows them."""
    examples = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE$", text, flags=re.S | re.M):
        block = block.replace("\\-", "-").replace("\\e", "\\")
        current = None
        for line in block.splitlines():
            if line.startswith("$ "):
                current = [line[2:], []]
                examples.append(current)
            elif current is not None:
                current[1].append(line)
    return examples


def main(source, programs, man_pages):
    failures = []
    corpus = run_corpus(source)
    for path in DOCUMENTS + man_pages:
        text = read(source, path).split(GENERATED)[0]
        given = [c for span in prose_spans(path, text) for c in commands_of(span, source)]
        if path in BLOCKS_CHECKED_HERE:
            given += block_commands(text)
        for command in given:
            if command not in NAMED_NOT_GIVEN and not re.search(pattern_of(command), corpus):
                failures.append(f"{path}: the command '{command}' is run by nothing: "
                                "make it a command block that CI runs, or run it in a test")
        for match in re.finditer(VERSIONED, without_blocks(text)):
            if not any(re.match(pattern, match.group(0)) for pattern, _ in HOMES):
                failures.append(f"{path}: '{match.group(0)}' is a version that nothing checks: give it a home in {__file__}")
        # In blocks too: an example's cmake_minimum_required or go.mod states a version.
        for pattern, home in HOMES:
            for match in re.finditer(pattern, text):
                if not match.group(1):
                    continue
                holds = home(source)
                if holds == UNCHECKED:
                    continue
                if holds != match.group(1):
                    failures.append(f"{path}: states '{match.group(0)}', where its home gives {holds or 'nothing'}")
        if path in man_pages:
            environment = dict(os.environ, PATH=programs + os.pathsep + os.environ["PATH"])
            for command, shown in man_examples(text):
                run = subprocess.run(["sh", "-c", command], capture_output=True, text=True, env=environment, check=False)
                if run.returncode != 0 or run.stdout.splitlines() != shown:
                    failures.append(f"{path}: the example '{command}' prints {run.stdout!r} (status {run.returncode}), "
                                    f"not {chr(10).join(shown)!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"documents' commands and versions: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                  [os.path.abspath(page) for page in sys.argv[3:]]))
