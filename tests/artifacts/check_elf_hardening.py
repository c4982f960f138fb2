# SPDX-License-Identifier: MIT
"""Fails unless each program carries the hardening of the release build, read from the program
itself: RELRO, non-executable stack, no segment both writable and executable, (when linked
statically) no dynamic loader or shared library, position-independent with BIND_NOW wherever the
architecture allows it (column link of the table of Linux targets); and in the code of its own
units (every function with code in their address ranges or defined by their object files, the
inline functions and templates of library headers included, and the copy the linker kept in
place of one it dropped), every function that has an array on the stack calling the stack-
protector check, no call of the C library that has a fortified form made without it, and every
unit compiled at fortification level 3. The packages' programs are stripped of what this reads.

usage: check_elf_hardening.py static|dynamic OBJDUMP PROGRAM UNITS [PROGRAM UNITS]...
  UNITS: the program's source files as its debug information names them, colon-separated,
  each as SOURCE=OBJECT where its object file is at hand
"""
import os
import re
import struct
import subprocess
import sys

from elftools.dwarf.dwarf_expr import DWARFExprParser
from elftools.dwarf.ranges import BaseAddressEntry
from elftools.elf.constants import P_FLAGS
from elftools.elf.elffile import ELFFile
from elftools.elf.relocation import RelocationSection
from elftools.elf.sections import SymbolTableSection

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from binary_facts import debian_architecture  # noqa: E402

# The calls that glibc fortifies (its __NAME_chk functions), for which a plain call means the
# fortification was off where it was compiled.
FORTIFIABLE = """memcpy memmove mempcpy memset explicit_bzero stpcpy stpncpy strcpy strncpy
    strcat strncat strlcpy strlcat sprintf snprintf vsprintf vsnprintf printf fprintf dprintf
    vprintf vfprintf vdprintf asprintf vasprintf fgets fgets_unlocked fread fread_unlocked gets
    read pread pread64 readlink readlinkat getcwd getwd realpath recv recvfrom confstr
    getgroups ttyname_r getlogin_r gethostname getdomainname wmemcpy wmemmove wmempcpy wmemset
    wcscpy wcpcpy wcsncpy wcpncpy wcscat wcsncat swprintf vswprintf wcrtomb mbsrtowcs
    wcsrtombs mbsnrtowcs wcsnrtombs mbstowcs wcstombs poll ppoll syslog vsyslog longjmp""".split()
# A call of NAME, or of one of its variants (__memcpy_default), by address: "  4010a0: ... <NAME>".
# The fortified forms end in _chk, never a variant.
PLAIN_CALL = re.compile(r"^ *([0-9a-f]+):.*<(?:__)?(%s)(?:_[a-z0-9]*)*(?:@[^>]*)*>$" % "|".join(FORTIFIABLE))
FORTIFIED_CALL = re.compile(r"<__[A-Za-z0-9_]+_chk[@+>]")
CALL_TARGET = re.compile(r"([0-9a-f]+) <[^>]*>$")
# MIPS code reaches functions and the stack guard through its global offset table
# ("ld t9,-31264(gp)", then "jalr t9").
TABLE_LOAD = re.compile(r"\s(l[dw])\s[^,]*,(-?[0-9]+)\(gp\)")

DW_OP_FIXED_ADDRESS = {"DW_OP_addr", "DW_OP_addrx", "DW_OP_GNU_addr_index"}


def dropped(address):
    """Where the linker dropped a section (a copy of an inline function kept from another
    object, code no one calls) it leaves 0, 1 or all ones in place of its addresses."""
    return address <= 1 or address >= 2 ** 52


class Program:
    def __init__(self, path, link, objdump):
        self.path, self.objdump = path, objdump
        self.elf = ELFFile(open(path, "rb"))
        self.errors = []
        self.architecture = debian_architecture(path)
        self.kind = "pie" if link == "dynamic" else link_kind(self.architecture)
        self.symbols = [s for section in self.elf.iter_sections() if isinstance(section, SymbolTableSection)
                        and section.name == ".symtab" for s in section.iter_symbols()]

    def fail(self, message):
        self.errors.append(message)
        print(f"{self.path}: {message}", file=sys.stderr)

    # --- headers ---
    def check_headers(self):
        segments = [s["p_type"] for s in self.elf.iter_segments()]
        dynamic = self.elf.get_section_by_name(".dynamic")
        tags = {}
        for tag in dynamic.iter_tags() if dynamic else ():
            tags.setdefault(tag.entry.d_tag, []).append(tag.entry.d_val)
        if self.kind == "static":
            if self.elf.header["e_type"] != "ET_EXEC":
                self.fail(f"not a static executable ({self.architecture})")
            if dynamic:
                self.fail("has a dynamic section")
        else:
            if self.elf.header["e_type"] != "ET_DYN":
                self.fail(f"not position-independent ({self.architecture})")
            bind_now = any(v & 0x8 for v in tags.get("DT_FLAGS", [])) or \
                any(v & 0x1 for v in tags.get("DT_FLAGS_1", []))  # DF_BIND_NOW, DF_1_NOW
            if not bind_now:
                self.fail("no BIND_NOW")
        if "PT_GNU_RELRO" not in segments:
            self.fail("no RELRO segment")
        # Memory that can be written and then run is what injected code needs.
        writable_executable = P_FLAGS.PF_W | P_FLAGS.PF_X
        for number, segment in enumerate(self.elf.iter_segments()):
            if segment["p_type"] == "PT_LOAD" and segment["p_flags"] & writable_executable == writable_executable:
                self.fail(f"segment {number} (PT_LOAD) is both writable and executable")
        stacks = [s for s in self.elf.iter_segments() if s["p_type"] == "PT_GNU_STACK"]
        if not stacks:
            self.fail("no GNU_STACK header: the stack may be executable")
        elif any(s["p_flags"] & P_FLAGS.PF_X for s in stacks):
            self.fail("executable stack")
        if self.link == "static":
            if "PT_INTERP" in segments:
                self.fail("needs a dynamic loader")
            if "DT_NEEDED" in tags:
                self.fail("needs a shared library")

    # --- the code of the program's own units, as debug information and symbols describe it ---
    def read_debug_information(self):
        self.dwarf = self.elf.get_dwarf_info() if self.elf.has_dwarf_info() else None
        self.dies = []
        if self.dwarf is None:
            return
        self.expressions = DWARFExprParser(self.dwarf.structs)
        self.range_lists = self.dwarf.range_lists()
        for unit in self.dwarf.iter_CUs():
            top = unit.get_top_DIE()
            stack = [top]
            while stack:
                die = stack.pop()
                self.dies.append(die)
                stack.extend(reversed(list(die.iter_children())))

    def pieces(self, die):
        """The address pieces of a DIE: its range list, or its low and high address."""
        attributes = die.attributes
        if "DW_AT_ranges" in attributes:
            top = die.cu.get_top_DIE()
            base = top.attributes["DW_AT_low_pc"].value if "DW_AT_low_pc" in top.attributes else 0
            result = []
            offset = attributes["DW_AT_ranges"].value
            if die.cu.header.version < 5 and "DW_AT_GNU_ranges_base" in top.attributes:
                offset += top.attributes["DW_AT_GNU_ranges_base"].value
            for entry in self.range_lists.get_range_list_at_offset(offset, die.cu):
                if isinstance(entry, BaseAddressEntry):
                    base = entry.base_address
                    continue
                start, end = entry.begin_offset, entry.end_offset
                if not entry.is_absolute:
                    start, end = start + base, end + base
                if end > start and not dropped(start):
                    result.append((start, end))
            return result
        if "DW_AT_low_pc" in attributes and "DW_AT_high_pc" in attributes:
            start = attributes["DW_AT_low_pc"].value
            high = attributes["DW_AT_high_pc"]
            end = high.value if high.form == "DW_FORM_addr" and high.value > start else start + high.value
            return [(start, end)]
        return []

    def reference(self, die, attribute):
        return die.get_DIE_from_attribute(attribute) if attribute in die.attributes else None

    def origin(self, die):
        return self.reference(die, "DW_AT_specification") or self.reference(die, "DW_AT_abstract_origin")

    def type_of(self, die, depth=0):
        if die is None or depth > 8:
            return None
        return self.reference(die, "DW_AT_type") or self.type_of(self.origin(die), depth + 1)

    def name_of(self, die, depth=0):
        if die is None or depth > 8:
            return ""
        for attribute in ("DW_AT_linkage_name", "DW_AT_MIPS_linkage_name"):
            if attribute in die.attributes:
                return die.attributes[attribute].value.decode()
        found = self.name_of(self.origin(die), depth + 1)
        return found or plain_name(die)

    def qualified_name(self, die):
        names = [plain_name(die)]
        parent = die.get_parent()
        while parent is not None and parent.tag != "DW_TAG_compile_unit":
            names.insert(0, plain_name(parent))
            parent = parent.get_parent()
        return "::".join(names)

    def definition_of(self, die):
        """A class that this unit only declares (its layout described where its key function or
        explicit instantiation is): the definition of that name in any unit of the program."""
        if not hasattr(self, "definitions"):
            self.definitions = {}
            for other in self.dies:
                if other.tag in AGGREGATES and "DW_AT_declaration" not in other.attributes:
                    self.definitions.setdefault((other.tag, self.qualified_name(other)), other)
        return self.definitions.get((die.tag, self.qualified_name(die)))

    def holds_array(self, die, depth=0, memo=None):
        memo = {} if memo is None else memo
        if die is None or depth > 32:
            return False
        if die.tag == "DW_TAG_array_type":
            return True
        if die.tag in QUALIFIERS:
            return self.holds_array(self.reference(die, "DW_AT_type"), depth + 1, memo)
        if die.tag in AGGREGATES:
            if "DW_AT_declaration" in die.attributes:
                die = self.definition_of(die)
                if die is None:
                    return True  # the layout is not described: it may well hold one
            if die.offset not in memo:
                memo[die.offset] = False
                memo[die.offset] = any(
                    child.tag in ("DW_TAG_member", "DW_TAG_inheritance") and
                    self.holds_array(self.reference(child, "DW_AT_type"), depth + 1, memo)
                    for child in die.iter_children())
            return memo[die.offset]
        return False

    def on_stack(self, die):
        """A variable with a location that is no fixed address."""
        location = die.attributes.get("DW_AT_location")
        if location is None:
            return False
        if location.form != "DW_FORM_exprloc" and not isinstance(location.value, list):
            return True  # a location list: registers and the stack
        operations = self.expressions.parse_expr(location.value)
        return not any(operation.op_name in DW_OP_FIXED_ADDRESS for operation in operations)

    def own_code(self, units, objects):
        """What the debug information says of the units' code: (kind, name, has array, pieces)
        for every function with code in them ("function"), or whose copy the linker dropped for
        one from another object ("copy"); symbols in them that no debug information covers; and
        the pieces of C library inline functions inlined anywhere ("wrapper")."""
        own_units = {die.cu.cu_offset for die in self.dies
                     if die.tag == "DW_TAG_compile_unit" and plain_name(die) in units}
        macros = {}
        unit_pieces = []
        for die in self.dies:
            if die.tag == "DW_TAG_compile_unit" and die.cu.cu_offset in own_units:
                macros[plain_name(die)] = any(a in die.attributes for a in MACRO_ATTRIBUTES)
                unit_pieces += self.pieces(die)

        def inside(address):
            return any(start <= address < end for start, end in unit_pieces)

        functions = {}
        symbols = {}  # start: (name, end), the first symbol at each address
        named = {}
        for symbol in self.symbols:
            if symbol["st_info"]["type"] == "STT_FUNC" and symbol["st_size"] > 0:
                start = symbol["st_value"]
                symbols.setdefault(start, (symbol.name, start + symbol["st_size"]))
                named.setdefault(symbol.name, set()).add(start)
        with_arrays = set()
        for die in self.dies:
            if die.tag == "DW_TAG_variable" and die.cu.cu_offset in own_units and self.on_stack(die) \
                    and self.holds_array(self.type_of(die)):
                parent = die.get_parent()
                while parent is not None and not (parent.tag == "DW_TAG_subprogram" and self.pieces(parent)):
                    parent = parent.get_parent()
                if parent is not None:
                    with_arrays.add(parent.offset)
        described = set()
        result = []
        for die in self.dies:
            if die.tag != "DW_TAG_subprogram" or die.cu.cu_offset not in own_units:
                continue
            pieces = self.pieces(die)
            if not pieces:
                continue
            name, array = self.name_of(die), die.offset in with_arrays
            kept = [(start, end) for start, end in pieces if inside(start)]
            if kept:
                described |= {s for s in symbols if any(start <= s < end for start, end in kept)}
                result.append(("function", name, array, kept))
                continue
            # Dropped here: the code that runs in its place is the symbol of its name, if any.
            # Only inline functions and templates are kept from elsewhere, and their names are
            # mangled.
            if name.startswith("_Z") and name in named:
                described |= named[name]
                result.append(("copy", name, array, [(s, symbols[s][1]) for s in sorted(named[name])]))
        in_objects = set()
        for object_path in objects:
            with open(object_path, "rb") as stream:
                for section in ELFFile(stream).iter_sections():
                    if isinstance(section, SymbolTableSection):
                        for symbol in section.iter_symbols():
                            if symbol["st_info"]["type"] == "STT_FUNC" and symbol["st_shndx"] != "SHN_UNDEF":
                                in_objects |= named.get(symbol.name, set())
        for start, (name, end) in sorted(symbols.items()):
            if start not in described and (start in in_objects or inside(start)):
                result.append(("undescribed", name, False, [(start, end)]))
        wrappers = []
        for die in self.dies:
            if die.tag == "DW_TAG_inlined_subroutine" and re.fullmatch(r"[a-z_0-9]+", self.name_of(die)):
                wrappers += [(self.name_of(die), start, end) for start, end in self.pieces(die)]
        return macros, result, wrappers

    # --- the code itself ---
    def indirect_targets(self):
        """A static program calls the functions that the C library picks at start-up (memcpy
        among them) through entries of its .iplt or .plt, which objdump names after whatever
        symbol lies before them: the entries fill the end of the section (.iplt where there is
        one), in the order of their IRELATIVE relocations, whose addends are the addresses of
        those functions' (IFUNC) symbols. Address: name of the function an entry reaches."""
        section = self.elf.get_section_by_name(".iplt") or self.elf.get_section_by_name(".plt")
        entries = []
        for relocations in self.elf.iter_sections():
            if not isinstance(relocations, RelocationSection):
                continue
            for relocation in relocations.iter_relocations():
                if describe_relocation(self.elf, relocation).endswith(("IRELATIVE", "IRELATIV")):
                    entries.append(relocation["r_addend"] if relocation.is_RELA()
                                   else self.word_at(relocation["r_offset"]))
        ifunc = {}
        for symbol in self.symbols:
            if symbol["st_info"]["type"] in ("STT_GNU_IFUNC", "STT_LOOS"):
                # Of the names of one function, the one a program calls it by: without a
                # leading underscore.
                if symbol["st_value"] not in ifunc or ifunc[symbol["st_value"]].startswith("_"):
                    ifunc[symbol["st_value"]] = symbol.name
        if section is None or not entries:
            return {}
        width = 32
        while width > section["sh_size"] / len(entries):
            width //= 2
        if width < 4:
            return {}
        first = section["sh_addr"] + section["sh_size"] - len(entries) * width
        return {first + i * width: ifunc[e] for i, e in enumerate(entries) if e in ifunc}

    def word_at(self, address, size=None):
        size = size or self.elf.elfclass // 8
        for section in self.elf.iter_sections():
            if section["sh_type"] != "SHT_NOBITS" and section["sh_addr"] <= address < section["sh_addr"] + section["sh_size"]:
                data = section.data()[address - section["sh_addr"]:][:size]
                return int.from_bytes(data, "little" if self.elf.little_endian else "big")
        return None

    def disassemble(self, pieces):
        """The code of one function of the program: each of its pieces, the parts the compiler
        split off included, with the calls through tables named."""
        if not hasattr(self, "targets"):
            self.targets = self.indirect_targets()
            self.by_address = {}
            for symbol in self.symbols:
                if symbol.name and symbol["st_value"]:
                    self.by_address.setdefault(symbol["st_value"], symbol.name)
            gp = [s["st_value"] for s in self.symbols if s.name == "_gp"]
            self.gp = gp[0] if gp else None
        lines = []
        for start, end in pieces:
            lines += subprocess.run([self.objdump, "--disassemble", "--no-show-raw-insn",
                                     f"--start-address={start}", f"--stop-address={end}", self.path],
                                    check=True, capture_output=True, text=True).stdout.split("\n")
        return [self.name_line(line) for line in lines]

    def name_line(self, line):
        if self.gp is not None:
            load = TABLE_LOAD.search(line)
            if load:
                target = self.word_at(self.gp + int(load.group(2)), 4 if load.group(1) == "lw" else 8)
                if target in self.by_address:
                    line += f" <{self.by_address[target]}>"
        call = CALL_TARGET.search(line)
        if call and int(call.group(1), 16) in self.targets:
            line = line[:call.start()] + f"{call.group(1)} <{self.targets[int(call.group(1), 16)]}@plt>"
        return line

    def check(self, link, units_argument):
        self.link = link
        self.check_headers()
        sources, objects = [], []
        for unit in units_argument.split(":"):
            source, _, object_path = unit.partition("=")
            sources.append(source)
            if object_path:
                objects.append(object_path)
        self.read_debug_information()
        macros, own, wrappers = self.own_code(sources, objects)
        for unit in sources:
            if not macros.get(unit):
                self.fail(f"no debug information with macros for {unit}: its hardening cannot be read")
        functions = with_arrays = fortified = copies = 0
        for kind, name, array, pieces in own:
            if kind == "undescribed":
                # What the compilers add to a unit with no debug information and nothing on its
                # stack: clang's for a noexcept function that catches an exception (it calls
                # __cxa_begin_catch, then std::terminate), and on 32-bit x86 GCC's thunks that
                # load the return address into a register, for position-independent code.
                if (name != "__clang_call_terminate"
                        and not name.startswith("__x86.get_pc_thunk.")):
                    self.fail(f"{name} has code in its own units but no debug information: "
                              "its hardening cannot be read")
                continue
            copies += kind == "copy"
            code = self.disassemble(pieces)
            functions += 1
            fortified += any(FORTIFIED_CALL.search(line) for line in code)
            # A plain call where the fortified form was inlined is one it proved safe as it was
            # compiled; any other is made without it.
            unfortified = set()
            for line in code:
                call = PLAIN_CALL.match(line)
                if call and not re.search(r"_chk[_@>]", line):
                    address, called = int(call.group(1), 16), call.group(2)
                    if not any(w == called and start <= address < end for w, start, end in wrappers):
                        unfortified.add(called)
            if unfortified:
                self.fail(f"{name} calls {' '.join(sorted(unfortified))}, not the fortified form: "
                          "fortification is off for it")
            if array:
                with_arrays += 1
                if not any("<__stack_chk_fail" in line for line in code):
                    kept = " (the copy the linker kept from another object)" if kind == "copy" else ""
                    self.fail(f"{name}{kept} has an array on the stack but no stack-protector check")
        if functions == 0:
            self.fail("no function of its own code found in its debug information")
        if with_arrays == 0:
            self.fail("no function of its own code has an array on the stack: nothing shows the stack protector")
        if fortified == 0:
            self.fail("its own code calls no fortified function (__*_chk)")
        # glibc's features.h defines the level in force in every unit that includes it.
        levels = sorted(fortify_levels(self))
        if levels != ["3"]:
            self.fail(f"fortification level {' '.join(levels) or 'unknown'}, not 3 alone")
        if not self.errors:
            print(f"{self.path}: {self.kind}, {self.architecture}; of its own code's {functions} functions "
                  f"({copies} kept from other objects), the {with_arrays} with arrays on the stack call the "
                  f"stack-protector check, {fortified} call fortified functions and none an unfortified one; "
                  "fortification level 3")
        return not self.errors


AGGREGATES = ("DW_TAG_structure_type", "DW_TAG_class_type", "DW_TAG_union_type")
QUALIFIERS = ("DW_TAG_const_type", "DW_TAG_volatile_type", "DW_TAG_restrict_type",
              "DW_TAG_atomic_type", "DW_TAG_typedef")
MACRO_ATTRIBUTES = ("DW_AT_macros", "DW_AT_GNU_macros", "DW_AT_macro_info")


def plain_name(die):
    attribute = die.attributes.get("DW_AT_name")
    return attribute.value.decode() if attribute else ""


def describe_relocation(elf, relocation):
    from elftools.elf.descriptions import describe_reloc_type

    return describe_reloc_type(relocation["r_info_type"], elf)


# The architectures whose Debian 12 C library has the start-up code that relocates a static
# program (rcrt1.o), this check's own list: elsewhere a static program sits at a fixed address,
# with no dynamic section and so nothing to bind late.
STATIC_PIE_ARCHITECTURES = {"amd64", "arm64", "i386"}


def link_kind(architecture):
    """How a static program of each architecture is linked."""
    return "static-pie" if architecture in STATIC_PIE_ARCHITECTURES else "static"


def uleb(data, position):
    result = shift = 0
    while True:
        byte = data[position]
        position += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, position


def fortify_level(definition):
    """The level a macro definition ("NAME VALUE") gives __USE_FORTIFY_LEVEL: one, or none."""
    found = re.fullmatch(r"__USE_FORTIFY_LEVEL ([0-9]+)", definition)
    return {found.group(1)} if found else set()


def macinfo_fortify_levels(program):
    """The values that the units' .debug_macinfo (DWARF 4) gives __USE_FORTIFY_LEVEL."""
    section = program.elf.get_section_by_name(".debug_macinfo")
    if section is None:
        return set()
    data = section.data()
    levels = set()
    for unit in program.dwarf.iter_CUs():
        top = unit.get_top_DIE()
        if "DW_AT_macro_info" not in top.attributes:
            continue
        position = top.attributes["DW_AT_macro_info"].value
        while data[position] != 0:
            opcode = data[position]
            position += 1
            if opcode == 4:  # end_file
                continue
            if opcode not in (1, 2, 3, 0xFF):
                raise ValueError(f"macinfo opcode {opcode:#x}, which DWARF 4 does not define")
            _, position = uleb(data, position)  # the line, or vendor_ext's constant
            if opcode == 3:  # start_file: and the file
                _, position = uleb(data, position)
                continue
            end = data.index(b"\0", position)  # define, undef, vendor_ext: a string
            if opcode == 1:
                levels.update(fortify_level(data[position:end].decode()))
            position = end + 1
    return levels


def fortify_levels(program):
    """The values that the units' macro information (.debug_macro, DWARF 5 and GNU's, following
    imported units; .debug_macinfo, DWARF 4's) gives __USE_FORTIFY_LEVEL."""
    if program.dwarf is None:
        return set()
    levels = macinfo_fortify_levels(program)
    section = program.elf.get_section_by_name(".debug_macro")
    if section is None:
        return levels
    data = section.data()
    strings = program.elf.get_section_by_name(".debug_str")
    strings = strings.data() if strings else b""
    offsets = program.elf.get_section_by_name(".debug_str_offsets")
    offsets = offsets.data() if offsets else b""
    order = "<" if program.elf.little_endian else ">"

    def string_at(offset):
        return strings[offset:strings.index(b"\0", offset)].decode()

    seen = set()

    def read_unit(offset, str_offsets_base):
        if offset in seen:
            return
        seen.add(offset)
        _version, flags = struct.unpack_from(order + "HB", data, offset)
        offset_size = 8 if flags & 1 else 4
        word = order + ("Q" if flags & 1 else "I")
        position = offset + 3
        if flags & 2:
            position += offset_size  # the offset of the line table
        if flags & 4:
            raise ValueError("an opcode operands table, which no compiler here writes")
        while True:
            opcode = data[position]
            position += 1
            if opcode == 0:
                return
            if opcode in (1, 2):  # define, undef: line, string
                _, position = uleb(data, position)
                end = data.index(b"\0", position)
                text, position = data[position:end].decode(), end + 1
            elif opcode == 3:  # start_file: line, file
                _, position = uleb(data, position)
                _, position = uleb(data, position)
                continue
            elif opcode == 4:  # end_file
                continue
            elif opcode in (5, 6, 8, 9):  # define_strp, undef_strp, define_sup, undef_sup
                _, position = uleb(data, position)
                (pointer,) = struct.unpack_from(word, data, position)
                position += offset_size
                if opcode in (8, 9):
                    continue  # in a supplementary file: none here
                text = string_at(pointer)
            elif opcode in (7, 10):  # import, import_sup
                (pointer,) = struct.unpack_from(word, data, position)
                position += offset_size
                if opcode == 7:
                    read_unit(pointer, str_offsets_base)
                continue
            elif opcode in (11, 12):  # define_strx, undef_strx
                _, position = uleb(data, position)
                index, position = uleb(data, position)
                (pointer,) = struct.unpack_from(word, offsets, str_offsets_base + index * offset_size)
                text = string_at(pointer)
            else:
                raise ValueError(f"macro opcode {opcode:#x}, which DWARF 5 does not define")
            if opcode in (1, 5, 11):
                levels.update(fortify_level(text))

    for unit in program.dwarf.iter_CUs():
        top = unit.get_top_DIE()
        for attribute in ("DW_AT_macros", "DW_AT_GNU_macros"):
            if attribute in top.attributes:
                base = top.attributes["DW_AT_str_offsets_base"].value if "DW_AT_str_offsets_base" in top.attributes else 8
                read_unit(top.attributes[attribute].value, base)
    return levels


def main(arguments):
    if len(arguments) < 4 or arguments[0] not in ("static", "dynamic") or len(arguments) % 2:
        print(__doc__.split("\n\n", 1)[1], file=sys.stderr)
        return 2
    link, objdump = arguments[:2]
    status = 0
    for path, units in zip(arguments[2::2], arguments[3::2]):
        try:
            program = Program(path, link, objdump)
        except (Exception, SystemExit) as error:  # not an ELF file, or no architecture of the table
            print(f"{path}: {error}", file=sys.stderr)
            status = 1
            continue
        status |= not program.check(link, units)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
