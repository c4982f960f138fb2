#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the black-box suite's failure cases through an installed command and through the
program it should be, and fails unless both give the same results: a closed standard output,
a full device, a reader gone with SIGPIPE ignored, each status 1 with one line on standard
error naming the program; and a plain run. A wrapper in front of the program (a Node.js or
Python script) answers a closed output or a gone reader otherwise. Prints a line per case.
usage: failure_cases.py PROGRAM REFERENCE INSTALLED [EMULATOR...]"""

import os
import signal
import subprocess
import sys

TEXTS = {"temp": b"  ", "template": b"success"}


def run(command, case):
    """(status, output, errors) of COMMAND with standard output as CASE makes it."""
    options = {"stdin": subprocess.DEVNULL, "stderr": subprocess.PIPE}
    read_end = None
    if case == "plain":
        options["stdout"] = subprocess.PIPE
    elif case == "closed standard output":
        options["stdout"] = subprocess.DEVNULL
        options["preexec_fn"] = lambda: os.close(1)
    elif case == "full device":
        options["stdout"] = open("/dev/full", "wb")
    elif case == "reader gone, SIGPIPE ignored":
        read_end, write_end = os.pipe()
        os.close(read_end)
        options["stdout"] = write_end
        options["restore_signals"] = False  # keeps this process's SIG_IGN of SIGPIPE
    done = subprocess.run(command, **options, timeout=120)
    if case == "reader gone, SIGPIPE ignored":
        os.close(options["stdout"])
    return done.returncode, done.stdout or b"", done.stderr


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("usage: ")[1])
    program, reference, installed, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    failed = 0
    for case in ("plain", "closed standard output", "full device", "reader gone, SIGPIPE ignored"):
        expected = run(emulator + [reference], case)
        got = run(emulator + [installed], case)
        status, output, errors = got
        if case == "plain":
            right = got == (0, TEXTS[program], b"")
        else:
            right = (status == 1 and output == b"" and errors.startswith(program.encode() + b": ")
                     and errors.endswith(b"\n") and errors.count(b"\n") == 1)
        same = got == expected
        print(f"{installed}: {case}: status {status}, standard error {errors!r}"
              + ("" if same else f"; the program itself: status {expected[0]}, {expected[2]!r}"))
        if not (right and same):
            print(f"{installed}: {case}: wrong", file=sys.stderr)
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
