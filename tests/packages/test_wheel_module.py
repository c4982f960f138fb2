# SPDX-License-Identifier: MIT
"""The module temp_template as a suite uses it, run by the Python of the environment that pip
installed the wheel into."""

import platform
import struct
import subprocess
import sys
from pathlib import Path

import pytest

import temp_template

# The environment's own bin folder, where pip put the programs.
SCRIPTS = Path(sys.prefix) / ("Scripts" if sys.platform == "win32" else "bin")


@pytest.mark.parametrize("program, text", [("temp", b"  "), ("template", b"success")])
def test_path_runs_the_program(program, text):
    path = temp_template.path(program)
    assert Path(path) == (SCRIPTS / program).resolve()
    run = subprocess.run([path], capture_output=True, stdin=subprocess.DEVNULL)
    assert (run.returncode, run.stdout, run.stderr) == (0, text, b"")


def test_no_such_program():
    with pytest.raises(ValueError, match="no program 'tmp', only temp, template"):
        temp_template.path("tmp")


@pytest.mark.parametrize("system, machine, bits, expected", [
    ("linux", "x86_64", 64, "linux-x86_64"),
    ("linux", "x86_64", 32, "linux-i686"),
    ("linux", "i586", 32, "linux-i686"),
    ("linux", "aarch64", 64, "linux-aarch64"),
    ("linux", "aarch64", 32, "linux-armv7l"),
    ("linux", "armv8l", 32, "linux-armv7l"),
    ("linux", "mips64", 64, "linux-mips64"),
    ("win32", "AMD64", 64, "win-amd64"),
    ("win32", "x86", 32, "win32"),
])
def test_this_platform(monkeypatch, system, machine, bits, expected):
    monkeypatch.setattr(sys, "platform", system)
    monkeypatch.setattr(platform, "machine", lambda: machine)
    monkeypatch.setattr(struct, "calcsize", lambda _: bits // 8)
    assert temp_template.this_platform() == expected


# Where no program fits: a platform with none, and one whose wheel is not the one installed.
@pytest.mark.parametrize("machine, message", [
    ("mips64", r"no programs for linux-mips64; there are programs for .*linux-x86_64.*win-amd64"),
    ("s390x" if platform.machine() != "s390x" else "x86_64",
     r"no programs for linux-\w+ \(the ones installed are for linux-\w+\); there are programs for "),
])
def test_unsupported_platform(monkeypatch, machine, message):
    monkeypatch.setattr(sys, "platform", "linux")
    monkeypatch.setattr(platform, "machine", lambda: machine)
    with pytest.raises(temp_template.UnsupportedPlatformError, match=message):
        temp_template.path("template")
