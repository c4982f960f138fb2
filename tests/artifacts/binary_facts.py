# SPDX-License-Identifier: MIT
"""What the artifact checks ask of a program, read from the file by a parser of its format
(pyelftools for ELF, pefile for PE), never from what the build says it made.

usage: binary_facts.py stripped PROGRAM...     fails, naming it, on one that is not stripped
       binary_facts.py architecture PROGRAM    its Debian architecture, by its ELF header;
                                               fails on one not known here
       binary_facts.py arm-cpu PROGRAM         a 32-bit ARM program's Tag_CPU_arch (v7, ...)
"""
import io
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# What each kind of program contains besides this project's code, the licences of each part
# and the texts that those licences ask to go with it in binary form (a sentence or two of
# each): decisions read from Debian's copyright files of libc6, libc++, gcc and mingw-w64,
# never from the metadata that the packages are made with. The GCC Runtime Library Exception
# and the LLVM exception ask for no text.
RUNTIMES_OF_KIND = {
    "static-libc++": ("glibc", "libc++", "libc++abi", "libgcc"),
    "static-libstdc++": ("glibc", "libstdc++", "libgcc"),
    "dynamic": (),  # loads them; only their start-up files are linked in
    "windows": ("libstdc++", "libgcc", "mingw-w64-runtime"),
}
GCC_RUNTIME = "GPL-3.0-or-later WITH GCC-exception-3.1"
LICENCES_OF = {
    "temp-template": ("MIT",),
    "glibc": ("LGPL-2.1-or-later",),
    "libc++": ("Apache-2.0 WITH LLVM-exception",),
    "libc++abi": ("Apache-2.0 WITH LLVM-exception",),
    "libstdc++": (GCC_RUNTIME,),
    "libgcc": (GCC_RUNTIME,),
    "mingw-w64-runtime": ("ZPL-2.1", "LicenseRef-gdtoa"),
}
TEXTS_OF = {
    "temp-template": ("Permission is hereby granted, free of charge, to any person obtaining a copy",
                      'THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND'),
    "glibc": ("GNU LESSER GENERAL PUBLIC LICENSE Version 2.1, February 1999",
              "END OF TERMS AND CONDITIONS"),
    "mingw-w64-runtime": (
        "Redistributions in binary form must reproduce the accompanying copyright notice, this list of conditions",
        "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS ``AS IS''",
        "LUCENT DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE",
        "THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE"),
}
# The runtime of each shared library a dynamic program needs (DT_NEEDED), and the DLLs that
# are Windows's own, of which nothing ships.
SHARED_LIBRARIES = {"libc.so.6": "glibc", "libm.so.6": "glibc", "libstdc++.so.6": "libstdc++",
                    "libgcc_s.so.1": "libgcc"}
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll"}


def is_elf(path):
    with open(path, "rb") as stream:
        return stream.read(4) == b"\x7fELF"


def elf(path):
    from elftools.elf.elffile import ELFFile

    return ELFFile(open(path, "rb"))


def unstripped_parts(path):
    """What stripping removes that the program still has: its symbol table and debug info."""
    if is_elf(path):
        return [s.name for s in elf(path).iter_sections()
                if s.name == ".symtab" or s.name.startswith(".debug_")]
    import pefile

    pe = pefile.PE(path, fast_load=True)
    header = pe.FILE_HEADER
    parts = ["COFF symbol table"] if header.NumberOfSymbols else []
    # Names longer than eight bytes (.eh_frame, .debug_info) are "/N": offset N of the string
    # table that follows the symbols' 18-byte records.
    strings = header.PointerToSymbolTable + 18 * header.NumberOfSymbols
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode("latin-1")
        if name.startswith("/") and header.PointerToSymbolTable:
            start = strings + int(name[1:])
            name = pe.__data__[start:pe.__data__.find(b"\0", start)].decode("latin-1")
        if name.startswith(".debug"):
            parts.append(name)
    return parts


def program_facts(data):
    """What a program's bytes show: its format (ELF or PE), its interpreter, the shared
    libraries or DLLs it needs, and so its kind, a key of RUNTIMES_OF_KIND (None if none
    fits). A static Linux program's C++ runtime shows in its type names: libc++ keeps
    std::ios_base in its inline namespace std::__1, libstdc++ does not."""
    if data[:4] == b"\x7fELF":
        from elftools.elf.elffile import ELFFile

        program = ELFFile(io.BytesIO(data))
        interpreter, needed = None, []
        for segment in program.iter_segments():
            if segment["p_type"] == "PT_INTERP":
                interpreter = segment.get_interp_name()
            elif segment["p_type"] == "PT_DYNAMIC":
                needed += [t.needed for t in segment.iter_tags() if t.entry.d_tag == "DT_NEEDED"]
        if interpreter or needed:
            kind = "dynamic" if set(needed) <= set(SHARED_LIBRARIES) else None
        elif b"NSt3__18ios_baseE" in data:
            kind = "static-libc++"
        elif b"St8ios_base" in data:
            kind = "static-libstdc++"
        else:
            kind = None
        return {"format": "ELF", "kind": kind, "interpreter": interpreter, "needed": needed}
    if data[:2] == b"MZ":
        import pefile

        program = pefile.PE(data=data)
        needed = [e.dll.decode() for e in getattr(program, "DIRECTORY_ENTRY_IMPORT", [])]
        static = {d.lower() for d in needed} <= WINDOWS_DLLS and b"St8ios_base" in data
        return {"format": "PE", "kind": "windows" if static else None, "interpreter": None,
                "needed": needed}
    return {"format": None, "kind": None, "interpreter": None, "needed": []}


def elf_signature(path):
    """Class, byte order and machine as the ELF standard names them, and the set flags."""
    from elftools.elf.constants import E_FLAGS

    header = elf(path).header
    flags = {name for name, value in vars(E_FLAGS).items()
             if name.startswith("EF_") and value and header["e_flags"] & value == value}
    return (header["e_ident"]["EI_CLASS"], header["e_ident"]["EI_DATA"], header["e_machine"]), flags


# Debian's name of each architecture by the ELF header of its programs (class, byte order,
# machine, and the flags that tell one apart): the ELF standard's names and Debian's, this
# file's own list, never the table of Linux targets that the builds are made from. A new
# architecture is a line here too.
ELF_ARCHITECTURES = [
    (("ELFCLASS64", "ELFDATA2LSB", "EM_X86_64"), set(), "amd64"),
    (("ELFCLASS64", "ELFDATA2LSB", "EM_AARCH64"), set(), "arm64"),
    (("ELFCLASS32", "ELFDATA2LSB", "EM_ARM"), {"EF_ARM_ABI_FLOAT_HARD"}, "armhf"),
    (("ELFCLASS32", "ELFDATA2LSB", "EM_386"), set(), "i386"),
    (("ELFCLASS64", "ELFDATA2LSB", "EM_MIPS"), set(), "mips64el"),
    (("ELFCLASS64", "ELFDATA2LSB", "EM_PPC64"), set(), "ppc64el"),
    (("ELFCLASS64", "ELFDATA2LSB", "EM_RISCV"), set(), "riscv64"),
    (("ELFCLASS64", "ELFDATA2MSB", "EM_S390"), set(), "s390x"),
]


def debian_architecture(path):
    (elf_class, data, machine), flags = elf_signature(path)
    found = [debian for header, wanted, debian in ELF_ARCHITECTURES
             if header == (elf_class, data, machine) and wanted <= flags]
    if len(found) != 1:
        sys.exit(f"{path}: {elf_class}, {data}, {machine}: "
                 f"{'an architecture with no Debian name here' if not found else 'several rows: ' + ' '.join(found)}")
    return found[0]


def arm_cpu(path):
    from elftools.elf.descriptions import describe_attr_tag_arm

    section = elf(path).get_section_by_name(".ARM.attributes")
    if section is None:
        sys.exit(f"{path}: no .ARM.attributes section")
    for subsection in section.iter_subsections("aeabi"):
        for subsubsection in subsection.iter_subsubsections():
            for attribute in subsubsection.iter_attributes():
                if attribute.tag == "TAG_CPU_ARCH":
                    return describe_attr_tag_arm(attribute.tag, attribute.value, None).split(": ", 1)[1]
    sys.exit(f"{path}: no Tag_CPU_arch")


def main(question, paths):
    if question == "stripped":
        status = 0
        for path in paths:
            parts = unstripped_parts(path)
            if parts:
                print(f"{os.path.basename(path)} is not stripped: it has {', '.join(parts)}", file=sys.stderr)
                status = 1
        return status
    if question == "architecture" and len(paths) == 1:
        print(debian_architecture(paths[0]))
        return 0
    if question == "arm-cpu" and len(paths) == 1:
        print(arm_cpu(paths[0]))
        return 0
    print(__doc__.split("\n\n", 1)[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "", sys.argv[2:]))
