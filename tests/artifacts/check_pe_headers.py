# SPDX-License-Identifier: MIT
"""Fails unless each program is a Windows console executable of the expected kind, as a
security reviewer wants it: loaded at a random address (with the relocations for it), data
never executable, no section both writable and executable, terminal-server aware, high-entropy
addresses on 64-bit, NO_SEH and large-address aware on 32-bit, subsystem and OS version 6.0;
importing nothing but KERNEL32.dll and msvcrt.dll and no thread-control or process calls, with
no TLS callback beyond the C runtime's two; carrying version information (the numeric and the
text versions VERSION, a description that says what the program writes) and a manifest that
says, element by element, what is decided below. Read with pefile.

usage: check_pe_headers.py PE32|PE32+ VERSION PROGRAM...
"""
import os
import sys
import xml.parsers.expat

import pefile

EXPECTED_DLLS = ["kernel32.dll", "msvcrt.dll"]
# winpthreads' thread-control and process calls: flagged by reviewers and malware heuristics.
UNWANTED_CALLS = ["SuspendThread", "ResumeThread", "GetThreadContext", "SetThreadContext", "OpenProcess"]
RUNTIME_TLS_CALLBACKS = 2
# The manifest's supportedOS Ids, as Microsoft documents them for the Windows versions that the
# programs run on: all of them from Vista, the first that their subsystem version 6.0 admits.
SUPPORTED_OS = {
    "e2011457-1546-43c5-a5fe-008deee3d3f0": "Windows Vista",
    "35138b9a-5d96-4fbd-8e2d-a2440225f93a": "Windows 7",
    "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38": "Windows 8",
    "1f676c76-80e1-4239-95bb-83d0f6d0da78": "Windows 8.1",
    "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a": "Windows 10 and 11",
}
FORMATS = {"PE32": (0x10B, 4, "NO_SEH"), "PE32+": (0x20B, 8, "HIGH_ENTROPY_VA")}
RT_VERSION, RT_MANIFEST = 16, 24
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3


def expected_manifest(name, version):
    """The manifest a program should carry, one line per element and attribute: the schemas'
    names, the program's identity, the caller's rights (never elevated, no access to other
    programs' windows), and the Windows versions above. Nothing else: no other setting changes
    how the system runs the program unseen."""
    return ["assembly xmlns=urn:schemas-microsoft-com:asm.v1", "assembly manifestVersion=1.0",
            "assemblyIdentity type=win32", f"assemblyIdentity name=temp-template.{name}",
            f"assemblyIdentity version={version}.0",
            "trustInfo xmlns=urn:schemas-microsoft-com:asm.v3", "security", "requestedPrivileges",
            "requestedExecutionLevel level=asInvoker", "requestedExecutionLevel uiAccess=false",
            "compatibility xmlns=urn:schemas-microsoft-com:compatibility.v1", "application"] + \
        [f"supportedOS Id={{{os_id}}}" for os_id in SUPPORTED_OS]


def manifest_elements(text):
    """The same lines of a manifest as written, comments left out."""
    lines = []
    parser = xml.parsers.expat.ParserCreate()
    parser.StartElementHandler = lambda element, attributes: lines.extend(
        [f"{element} {key}={value}" for key, value in attributes.items()] or [element])
    parser.Parse(text, True)
    return lines


def resources(pe, kind):
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for entry in directory.entries if directory else []:
        if entry.id == kind:
            for name in entry.directory.entries:
                for language in name.directory.entries:
                    data = language.data.struct
                    yield pe.get_data(data.OffsetToData, data.Size)


def check(path, pe_format, version):
    errors = []
    fail = errors.append
    magic, pointer_size, format_flag = FORMATS[pe_format]
    pe = pefile.PE(path)
    header, optional = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    if optional.Magic != magic:
        fail(f"not {pe_format}")
    if optional.Subsystem != IMAGE_SUBSYSTEM_WINDOWS_CUI:
        fail("not a console program")
    for pair, prefix in (("Subsystem", "Subsystem"), ("OSystem", "OperatingSystem")):
        major, minor = getattr(optional, f"Major{prefix}Version"), getattr(optional, f"Minor{prefix}Version")
        if (major, minor) != (6, 0):
            fail(f"{pair} version {major}.{minor}, not 6.0")
    flags = ["DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVICE_AWARE", format_flag]
    for flag in flags:
        attribute = "IMAGE_DLLCHARACTERISTICS_" + flag.replace("SERVICE", "SERVER")
        if not getattr(optional, attribute):
            fail(f"no {flag}")
    if pe_format == "PE32" and not header.IMAGE_FILE_LARGE_ADDRESS_AWARE:
        fail("not large address aware")
    # Without relocations the loader cannot move the program, whatever DYNAMIC_BASE says.
    relocations = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    if not relocations.VirtualAddress or not relocations.Size:
        fail("no base relocations")

    code = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_CNT_CODE"] | pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]
    writable = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
    wx = [s.Name.rstrip(b"\0").decode("latin-1") for s in pe.sections
          if s.Characteristics & code and s.Characteristics & writable]
    if wx:
        fail(f"sections both writable and executable: {' '.join(wx)}")

    imports = getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
    dlls = sorted({entry.dll.decode().lower() for entry in imports})
    if dlls != EXPECTED_DLLS:
        fail(f"imports {' '.join(dlls)}; expected only {' '.join(EXPECTED_DLLS)}")
    names = {symbol.name.decode() for entry in imports for symbol in entry.imports if symbol.name}
    for call in UNWANTED_CALLS:
        if call in names:
            fail(f"imports {call}")

    # The TLS directory points at the zero-ended list of callbacks.
    callbacks = 0
    if hasattr(pe, "DIRECTORY_ENTRY_TLS"):
        read = pe.get_qword_at_rva if pointer_size == 8 else pe.get_dword_at_rva
        listed = pe.DIRECTORY_ENTRY_TLS.struct.AddressOfCallBacks
        while listed and callbacks <= 16 and read(listed - optional.ImageBase + callbacks * pointer_size):
            callbacks += 1
    if callbacks > RUNTIME_TLS_CALLBACKS:
        fail(f"{callbacks} TLS callbacks; the C runtime has {RUNTIME_TLS_CALLBACKS}")

    for kind in (RT_VERSION, RT_MANIFEST):
        if not list(resources(pe, kind)):
            fail(f"no resource of type {kind:#08x}")
    name = os.path.basename(path).removesuffix(".exe")
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key, value in (("ProductName", "temp-template"), ("FileVersion", version),
                       ("ProductVersion", version), ("OriginalFilename", f"{name}.exe"),
                       ("InternalName", name)):
        if strings.get(key) != value:
            fail(f"version information lacks {key} {value}")
    if not strings.get("LegalCopyright"):
        fail("no LegalCopyright")
    # What the program writes, and not what the other one does.
    writes, other = {"temp": ("two spaces", "success"), "template": ("success", "two spaces")}.get(name, (name, name))
    description = strings.get("FileDescription", "")
    if other in description:
        fail(f'FileDescription "{description}" names what the other program writes')
    elif writes not in description:
        fail(f'FileDescription "{description}" does not say that it writes {writes}')
    # The numeric versions in VS_FIXEDFILEINFO, file and product.
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        fail("no VS_FIXEDFILEINFO")
    else:
        for label, most, least in (("FILEVERSION", fixed[0].FileVersionMS, fixed[0].FileVersionLS),
                                   ("PRODUCTVERSION", fixed[0].ProductVersionMS, fixed[0].ProductVersionLS)):
            numbers = f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"
            if numbers != f"{version}.0":
                fail(f"{label} {numbers}, not {version}.0")

    manifests = list(resources(pe, RT_MANIFEST))
    if not manifests:
        fail("no manifest")
    else:
        found = sorted(manifest_elements(manifests[0]))
        expected = sorted(expected_manifest(name, version))
        if found != expected:
            for line in expected:
                if line not in found:
                    os_id = line.removeprefix("supportedOS Id={").removesuffix("}")
                    known = f" ({SUPPORTED_OS[os_id]})" if os_id in SUPPORTED_OS else ""
                    print(f"{path}: manifest lacks {line}{known}", file=sys.stderr)
            for line in found:
                if line not in expected:
                    print(f"{path}: manifest has, beyond what is decided: {line}", file=sys.stderr)
            fail("manifest differs from the one decided")
    for error in errors:
        print(f"{path}: {error}", file=sys.stderr)
    if not errors:
        print(f"{path}: {pe_format}, subsystem 6.0, {' '.join(flags)}, imports {' '.join(dlls)}, "
              f"{callbacks} TLS callbacks, version {version}.0, \"{description}\"")
    return not errors


def main(arguments):
    if len(arguments) < 3 or arguments[0] not in FORMATS:
        print(__doc__.split("\n\n", 1)[1], file=sys.stderr)
        return 2
    pe_format, version = arguments[:2]
    status = 0
    for path in arguments[2:]:
        try:
            status |= not check(path, pe_format, version)
        except (pefile.PEFormatError, OSError) as error:
            print(f"{path}: unreadable: {error}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
