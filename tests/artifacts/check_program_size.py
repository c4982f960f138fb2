# SPDX-License-Identifier: MIT
"""The programs' size and the relocations applied when they start, within a bound for each kind
of build: a little above what the build made when the bound was set, so that a change of the
build that makes them bigger or slower to start (unused sections kept, a runtime linked whole)
fails here, not only in a benchmark nobody reads. The bounds are decisions, so literals: raise
one deliberately, with the measure in the commit message.

usage: check_program_size.py KIND PROGRAM...
  KIND: SYSTEM-PROCESSOR/LINK-KIND/RUNTIME, as the build describes itself
"""

import os
import sys

# kind: bytes of the file, of its code (.text), relocations applied at start-up (every entry of
# the loaded relocation tables, the packed relative ones counted one by one; on Windows, the
# base relocations). Measured on Debian 12 (clang 14, GCC 12, mingw-w64 GCC 12), the larger of
# the two programs, then about 5% added. Without unused-section removal the static programs
# grow by a third, and their relocations by a third to a half.
BOUNDS = {
    "Linux-x86_64/static-pie/libc++": (1_730_000, 842_000, 2_300),  # 1,645,992 802,233 2,197
    "Linux-x86_64/static-pie/libstdc++": (1_960_000, 1_120_000, 3_330),  # 1,863,896 1,064,281 3,168
    "Linux-x86_64/dynamic/libstdc++": (250_000, 1_600, 50),  # 235,312 1,439 45
    "Windows-x86/static/libstdc++": (2_190_000, 780_000, 11_500),  # 2,079,541 740,916 10,910
    "Windows-AMD64/static/libstdc++": (2_420_000, 770_000, 2_920),  # 2,305,244 733,104 2,774
}


def relr_count(data, word):
    """Relocations that a RELR table (.relr.dyn) stands for: an address, or a bitmap of the
    words after the last address, its lowest bit set."""
    count = 0
    for offset in range(0, len(data), word):
        entry = int.from_bytes(data[offset : offset + word], "little")
        count += bin(entry >> 1).count("1") if entry & 1 else 1
    return count


def elf_measures(path):
    from elftools.elf.elffile import ELFFile

    with open(path, "rb") as stream:
        elf = ELFFile(stream)
        text = elf.get_section_by_name(".text")
        relocations = 0
        for section in elf.iter_sections():
            if not section["sh_flags"] & 0x2:  # SHF_ALLOC: loaded, so applied by the loader
                continue
            if section["sh_type"] in ("SHT_RELA", "SHT_REL"):
                relocations += section["sh_size"] // section["sh_entsize"]
            elif section["sh_type"] in ("SHT_RELR", 19):
                relocations += relr_count(section.data(), elf.elfclass // 8)
        return text["sh_size"] if text else 0, relocations


def pe_measures(path):
    import pefile

    pe = pefile.PE(path)
    text = next((s for s in pe.sections if s.Name.rstrip(b"\0") == b".text"), None)
    relocations = sum(
        1
        for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])
        for entry in block.entries
        if entry.type != 0  # IMAGE_REL_BASED_ABSOLUTE: padding, applied to nothing
    )
    return text.Misc_VirtualSize if text else 0, relocations


def main(kind, programs):
    if kind not in BOUNDS:
        print(f"no bound for a build of kind {kind}: measure its programs, add a row", file=sys.stderr)
        return 1
    bound = BOUNDS[kind]
    failed = False
    for program in programs:
        with open(program, "rb") as stream:
            magic = stream.read(4)
        measures = (os.path.getsize(program),) + (
            elf_measures(program) if magic == b"\x7fELF" else pe_measures(program)
        )
        for name, measure, most in zip(("file bytes", ".text bytes", "start-up relocations"), measures, bound):
            over = measure > most
            failed |= over
            print(
                f"{os.path.basename(program)}: {name} {measure}, bound {most}" + (": OVER" if over else ""),
                file=sys.stderr if over else sys.stdout,
            )
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
