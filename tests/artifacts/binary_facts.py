# SPDX-License-Identifier: MIT
"""What the artifact checks ask of a program, read from the file by a parser of its format
(pyelftools for ELF, pefile for PE), never from what the build says it made.

usage: binary_facts.py stripped PROGRAM...     fails, naming it, on one that is not stripped
       binary_facts.py architecture PROGRAM    its Debian architecture, by the table of Linux
                                               targets (column elf); fails on one not there
       binary_facts.py arm-cpu PROGRAM         a 32-bit ARM program's Tag_CPU_arch (v7, ...)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "cmake", "scripts"))
import tables  # noqa: E402 (the reader of the project's tables)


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


def elf_signature(path):
    """Class, byte order and machine as the ELF standard names them, and the set flags."""
    from elftools.elf.constants import E_FLAGS

    header = elf(path).header
    flags = {name for name, value in vars(E_FLAGS).items()
             if name.startswith("EF_") and value and header["e_flags"] & value == value}
    return (header["e_ident"]["EI_CLASS"], header["e_ident"]["EI_DATA"], header["e_machine"]), flags


def linux_targets(*columns):
    """Rows of the table of Linux targets, the columns named, as the project's reader gives them."""
    return [[row[column] for column in columns] for row in tables.read("linux-targets")]


def debian_architecture(path):
    (elf_class, data, machine), flags = elf_signature(path)
    found = []
    for elf_column, debian in linux_targets("elf", "debian"):
        wanted = elf_column.split(",")
        if tuple(wanted[:3]) == (elf_class, data, machine) and set(wanted[3:]) <= flags:
            found.append(debian)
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
