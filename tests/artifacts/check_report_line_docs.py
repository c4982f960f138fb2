# SPDX-License-Identifier: MIT
"""Every example of the report of a failed write that a document shows is what the programs
print: each program is run under the failures a user meets (standard output closed, the full
device, a pipe whose reader has gone with SIGPIPE ignored; under wine the full device alone),
and each example is held to the lines they really print. An example is found wherever it is: a
program's name (or a placeholder, NAME, PROGRAM, @VARIABLE@), then ": " and text that holds
what the programs print between the name and the reason, or that ends with one of the reasons
(or the placeholder REASON). An example with a placeholder is held to the lines' form.

usage: check_report_line_docs.py linux|windows SOURCE-DIR PROGRAM... [--document FILE]...
           [-- EMULATOR...]
The documents are README.md, docs/**/*.md, man/*.in and packaging/*.in of SOURCE-DIR, and each
FILE (the rendered man pages); for windows, those whose name says windows.
"""

import errno
import os
import re
import subprocess
import sys
from pathlib import Path

NAME = r"(?<![\w./@-])(temp|template|NAME|PROGRAM|program|@\w+@)(?:\.exe)?"
CANDIDATE = re.compile(NAME + r"(: [^`\n]*)")
NAME_PLACEHOLDER = re.compile(r"NAME|PROGRAM|program|@\w+@")
REASON_PLACEHOLDER = re.compile(r"(REASON|reason|@\w+@)$")


def report_line(command, program, why, **how):
    """The one line that COMMAND writes on standard error under the failure WHY."""
    run = subprocess.run(command, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120, **how)
    text = run.stderr.decode("utf-8", "replace")
    lines = text.splitlines()
    if run.returncode != 1 or len(lines) != 1:
        sys.exit(f"{program}, {why}: status {run.returncode} and {text!r} on standard error, "
                 "expected status 1 and one line")
    return lines[0]


def real_lines(system, programs, emulator):
    """(program, reason, line) for each program under each failure this system can bring about."""
    failures = [("the full device", errno.ENOSPC)]
    if system == "linux":
        failures.append(("a reader gone, SIGPIPE ignored", errno.EPIPE))
        if not emulator:  # an emulator would open its own files at descriptor 1
            failures.append(("standard output closed", errno.EBADF))
    found = []
    for path in programs:
        program = Path(path).name.removesuffix(".exe")
        command = [*emulator, path]
        for why, error in failures:
            if error == errno.ENOSPC:
                with open("/dev/full", "wb") as full:
                    line = report_line(command, program, why, stdout=full)
            elif error == errno.EPIPE:
                reader, writer = os.pipe()
                os.close(reader)
                # Python ignores SIGPIPE; the program keeps that.
                line = report_line(command, program, why, stdout=writer, restore_signals=False)
                os.close(writer)
            else:
                line = report_line(command, program, why, stdout=subprocess.DEVNULL,
                                   preexec_fn=lambda: os.close(1))
            # The reason's text is the C library's (strerror; msvcrt's table says the same).
            reason = os.strerror(error)
            if not line.startswith(program) or not line.endswith(reason):
                sys.exit(f"{program}, {why}: {line!r} does not begin with its name and end with "
                         f"the reason {reason!r}")
            found.append((program, reason, line))
    return found


def documents(system, source_dir, extra):
    source = Path(source_dir)
    files = [source / "README.md", *sorted(source.glob("docs/**/*.md")),
             *sorted(source.glob("man/*.in")), *sorted(source.glob("packaging/*.in")),
             *map(Path, extra)]
    if system == "windows":
        files = [f for f in files if "windows" in f.name.lower()]
    return [f for f in files if f.is_file()]


def examples(files, middles, reasons):
    """(file, line number, example) for each example of the report line in FILES."""
    for file in files:
        for number, text in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            for match in CANDIDATE.finditer(text):
                example = match.group(0).rstrip(" .,;:)")
                rest = example[len(match.group(1)):]
                rest = rest.removeprefix(".exe")
                if any(m in rest for m in middles) or REASON_PLACEHOLDER.search(rest) or \
                        any(rest.endswith(r) for r in reasons):
                    yield file, number, match.group(1), rest


def holds(name, rest, lines):
    """Whether the example NAME REST is one of LINES, or, with placeholders, of their form."""
    for program, reason, line in lines:
        if not NAME_PLACEHOLDER.fullmatch(name) and name != program:
            continue
        real_rest = line[len(program):]
        placeholder = REASON_PLACEHOLDER.search(rest)
        if placeholder and rest[:placeholder.start()] == real_rest[:-len(reason)]:
            return True
        if rest == real_rest:
            return True
    return False


def main(arguments):
    emulator = []
    if "--" in arguments:
        at = arguments.index("--")
        arguments, emulator = arguments[:at], arguments[at + 1:]
    extra = []
    while "--document" in arguments:
        at = arguments.index("--document")
        extra.append(arguments[at + 1])
        del arguments[at:at + 2]
    if len(arguments) < 3 or arguments[0] not in ("linux", "windows"):
        sys.exit(__doc__.split("\n\n")[1])
    system, source_dir, programs = arguments[0], arguments[1], arguments[2:]
    lines = real_lines(system, programs, emulator)
    middles = {line[len(program):-len(reason)] for program, reason, line in lines}
    reasons = {reason for _, reason, _ in lines}
    files = documents(system, source_dir, extra)
    wrong = checked = 0
    for file, number, name, rest in examples(files, middles, reasons):
        checked += 1
        if not holds(name, rest, lines):
            wrong += 1
            print(f"{file}:{number}: shows '{name}{rest}', which the programs do not print",
                  file=sys.stderr)
    if wrong:
        print("what they print:", *sorted({f"  {line}" for _, _, line in lines}), sep="\n",
              file=sys.stderr)
        return 1
    if checked == 0:
        sys.exit(f"no example of the report line in {', '.join(map(str, files))}")
    print(f"{checked} examples of the report line in {len(files)} documents, as the programs "
          f"print it: {' | '.join(sorted({line for _, _, line in lines}))}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
