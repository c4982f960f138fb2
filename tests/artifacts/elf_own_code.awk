# SPDX-License-Identifier: MIT
# Reads a program's debug information and symbol table and prints what they say of the code
# compiled from this project's units, those named in UNITS (separated by colons): every function
# whose code lies in those units' address ranges, whatever its source (the inline functions and
# templates of library headers, lambdas, the static initialiser), with the parts the compiler
# split off. Fields separated by tabs:
#   unit NAME MACROS               one line per unit; MACROS: yes when it carries macro info
#   function NAME ARRAY PIECES...  one line per function with code in the units; ARRAY: yes
#                                  when a variable of it (or of a function inlined into it) on
#                                  the stack is an array, holds one (as a member or a base),
#                                  or is of a type that its debug information does not define;
#                                  PIECES: START:END, addresses in hex
#   copy NAME ARRAY PIECES...      a function of the units whose own copy the linker dropped for
#                                  one from another object: the pieces of that copy's symbols
#   undescribed NAME START:END     a symbol whose code lies in the units' address ranges, or
#                                  that their object files define, but that no function of their
#                                  debug information covers (compiled without it, nodebug): its
#                                  hardening cannot be read
#   wrapper NAME PIECES...         the code of an inline function NAME of the C library (its
#                                  fortified form, where the units are fortified) as inlined
#                                  into any function of the program
# usage: { echo @info; readelf --debug-dump=info PROGRAM; echo @ranges;
#          readelf --debug-dump=Ranges PROGRAM; echo @symbols; readelf --symbols --wide PROGRAM;
#          echo @object; readelf --symbols --wide OBJECT...; } |
#        awk -v units=programs/temp.cpp:programs/fixed_output.cpp -f elf_own_code.awk
function key(text) { # "<0x5a2f>" or "5a2f" -> "5a2f"
    gsub(/[<>]/, "", text)
    sub(/^0x0*/, "", text)
    sub(/^0+/, "", text)
    return text
}
function number(text,    digits, result, i) { # hex, with or without 0x; exact below 2^53
    text = tolower(text)
    sub(/^0x/, "", text)
    result = 0
    for (i = 1; i <= length(text); i++) {
        digits = index("0123456789abcdef", substr(text, i, 1))
        if (digits == 0) break
        result = result * 16 + digits - 1
    }
    return result
}
# Where the linker dropped a section (a copy of an inline function kept from another object, code
# no one calls) it leaves 0, 1 or all ones in place of its addresses.
function dropped(address) {
    return address <= 1 || address >= 2 ^ 52
}
function holds_array(die, depth,    member) {
    if (die == "" || depth > 32) return 0
    if (tag[die] == "DW_TAG_array_type") return 1
    if (tag[die] ~ /^DW_TAG_(const|volatile|restrict|atomic)_type$|^DW_TAG_typedef$/)
        return holds_array(type[die], depth + 1)
    if (tag[die] ~ /^DW_TAG_(structure|class|union)_type$/) {
        if (die in declaration) die = definition_of(die)
        if (die == "") return 1 # the layout is not described: it may well hold one
        if (!(die in aggregate_holds_array)) {
            aggregate_holds_array[die] = 0
            for (member in parent)
                if (parent[member] == die && tag[member] ~ /^DW_TAG_(member|inheritance)$/ &&
                    holds_array(type[member], depth + 1))
                    aggregate_holds_array[die] = 1
        }
        return aggregate_holds_array[die]
    }
    return 0
}
# A class that this unit only declares (its layout described where its key function or
# explicit instantiation is): the definition of that name in any unit of the program.
function qualified_name(die,    up, result) {
    result = name[die]
    for (up = parent[die]; up != "" && tag[up] != "DW_TAG_compile_unit"; up = parent[up])
        result = name[up] "::" result
    return result
}
function definition_of(die,    wanted, other) {
    if (die in definition) return definition[die]
    wanted = qualified_name(die)
    definition[die] = ""
    for (other in tag)
        if (tag[other] == tag[die] && !(other in declaration) && name[other] == name[die] &&
            qualified_name(other) == wanted) {
            definition[die] = other
            break
        }
    return definition[die]
}
function origin(die) {
    return specification[die] != "" ? specification[die] : abstract_origin[die]
}
function type_of(die, depth) {
    if (die == "" || depth > 8) return ""
    return type[die] != "" ? type[die] : type_of(origin(die), depth + 1)
}
function name_of(die, depth,    found) {
    if (die == "" || depth > 8) return ""
    if (linkage_name[die] != "") return linkage_name[die]
    found = name_of(origin(die), depth + 1)
    return found != "" ? found : name[die]
}
function value(line) { # the attribute's value, without readelf's note on its form
    sub(/^[^:]*: */, "", line)
    if (line ~ /^\([^)]*\): /) sub(/^\([^)]*\): /, "", line) # "(indexed string: 0x3): ", "(index: 0x1): "
    return line
}
# The address pieces of a DIE: its range list, or its low and high address (DW_AT_high_pc is a
# length, unless it is an address beyond the start). Sets pieces_start[i], pieces_end[i].
function pieces(die,    count, i) {
    count = 0
    if (ranges[die] != "") {
        for (i = 1; i <= range_count[key(ranges[die])]; i++) {
            pieces_start[++count] = range_start[key(ranges[die]), i]
            pieces_end[count] = range_end[key(ranges[die]), i]
        }
    } else if (low[die] != "") {
        pieces_start[++count] = number(low[die])
        pieces_end[count] = number(high[die])
        if (pieces_end[count] <= pieces_start[count]) pieces_end[count] += pieces_start[count]
    }
    return count
}
function hex(address) {
    return sprintf("0x%x", address)
}
$0 == "@info" || $0 == "@ranges" || $0 == "@symbols" || $0 == "@object" { section = $0; next }
section == "@info" && /^ *<[0-9a-f]+><[0-9a-f]+>: Abbrev Number: [0-9]+ \(/ {
    split($0, parts, /[<>]/)
    depth = parts[2] + 0
    die = key(parts[4])
    tag[die] = $NF
    gsub(/[()]/, "", tag[die])
    if (depth == 0) unit = die
    unit_of[die] = unit
    parent[die] = depth > 0 ? open[depth - 1] : ""
    open[depth] = die
    order[++dies] = die
    next
}
section == "@info" && /^ *<[0-9a-f]+><[0-9a-f]+>: Abbrev Number: 0$/ { die = ""; next }
section == "@info" && die != "" && /^ *<[0-9a-f]+> +DW_AT_/ {
    attribute = $0
    sub(/^ *<[0-9a-f]+> +/, "", attribute)
    sub(/ *:.*/, "", attribute)
    v = value($0)
    if (attribute == "DW_AT_name") name[die] = v
    else if (attribute ~ /^DW_AT_(MIPS_)?linkage_name$/) linkage_name[die] = v
    else if (attribute == "DW_AT_type") type[die] = key(v)
    else if (attribute == "DW_AT_specification") specification[die] = key(v)
    else if (attribute == "DW_AT_abstract_origin") abstract_origin[die] = key(v)
    else if (attribute == "DW_AT_low_pc") low[die] = v
    else if (attribute == "DW_AT_high_pc") high[die] = v
    else if (attribute == "DW_AT_ranges") ranges[die] = v
    else if (attribute == "DW_AT_location") location[die] = v
    else if (attribute == "DW_AT_declaration") declaration[die] = 1
    else if (attribute ~ /^DW_AT_(GNU_)?macros$|^DW_AT_macro_info$/) macros[die] = 1
    next
}
# "    00000070 000000000006a940 000000000006a96c", as many lines a list as it has pieces.
section == "@ranges" && NF >= 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9a-f]+$/ && $3 ~ /^[0-9a-f]+$/ {
    if ($4 == "(base") next
    list = key($1)
    start = number($2)
    end = number($3)
    if (end <= start || dropped(start)) next
    range_count[list]++
    range_start[list, range_count[list]] = start
    range_end[list, range_count[list]] = end
    next
}
section == "@symbols" && /^Symbol table/ { in_symtab = $0 ~ /'\.symtab'/; next }
section == "@symbols" && in_symtab && $4 == "FUNC" && NF >= 8 {
    size = $3 ~ /^0x/ ? number($3) : $3 + 0
    if (size == 0) next
    start = number($2)
    if (!(start in symbol_at)) {
        symbols++
        symbol_start[symbols] = start
        symbol_end[symbols] = start + size
        symbol_at[start] = $8
    }
    symbol_named[$8] = symbol_named[$8] (symbol_named[$8] == "" ? "" : " ") symbols
    next
}
section == "@object" && $4 == "FUNC" && $7 != "UND" && NF >= 8 { object_function[$8] = 1 }
END {
    OFS = "\t"
    for (i = 1; i <= dies; i++) {
        die = order[i]
        if (tag[die] != "DW_TAG_compile_unit") continue
        own[die] = index(":" units ":", ":" name[die] ":") > 0
        if (!own[die]) continue
        print "unit", name[die], (die in macros) ? "yes" : "no"
        count = pieces(die)
        for (j = 1; j <= count; j++) {
            unit_start[++unit_pieces] = pieces_start[j]
            unit_end[unit_pieces] = pieces_end[j]
        }
    }
    # A variable on the stack: it has a location, and that is no fixed address.
    for (i = 1; i <= dies; i++) {
        die = order[i]
        if (tag[die] != "DW_TAG_variable" || !own[unit_of[die]] || location[die] == "" ||
            location[die] ~ /DW_OP_addr/ || !holds_array(type_of(die, 0), 0))
            continue
        for (up = parent[die]; up != ""; up = parent[up])
            if (tag[up] == "DW_TAG_subprogram" && (low[up] != "" || ranges[up] != "")) {
                has_array[up] = 1
                break
            }
    }
    for (i = 1; i <= dies; i++) {
        die = order[i]
        if (tag[die] != "DW_TAG_subprogram" || !own[unit_of[die]]) continue
        count = pieces(die)
        if (count == 0) continue
        array = (die in has_array) ? "yes" : "no"
        line = ""
        for (j = 1; j <= count; j++) {
            inside = 0
            for (k = 1; k <= unit_pieces; k++)
                if (pieces_start[j] >= unit_start[k] && pieces_start[j] < unit_end[k]) inside = 1
            if (!inside) continue
            line = line OFS hex(pieces_start[j]) ":" hex(pieces_end[j])
            for (s = 1; s <= symbols; s++)
                if (symbol_start[s] >= pieces_start[j] && symbol_start[s] < pieces_end[j])
                    described[s] = 1
        }
        if (line != "") {
            print "function", name_of(die, 0), array line
            continue
        }
        # Dropped here: the code that runs in its place is the symbol of its name, if any. Only
        # inline functions and templates are kept from elsewhere, and their names are mangled.
        if (name_of(die, 0) !~ /^_Z/) continue
        split(symbol_named[name_of(die, 0)], kept, " ")
        line = ""
        for (j in kept) {
            line = line OFS hex(symbol_start[kept[j]]) ":" hex(symbol_end[kept[j]])
            described[kept[j]] = 1
        }
        if (line != "") print "copy", name_of(die, 0), array line
    }
    for (i = 1; i <= dies; i++) {
        die = order[i]
        if (tag[die] != "DW_TAG_inlined_subroutine" || name_of(die, 0) !~ /^[a-z_0-9]+$/) continue
        count = pieces(die)
        line = ""
        for (j = 1; j <= count; j++) line = line OFS hex(pieces_start[j]) ":" hex(pieces_end[j])
        if (line != "") print "wrapper", name_of(die, 0) line
    }
    for (function_name in object_function) {
        split(symbol_named[function_name], kept, " ")
        for (j in kept) in_objects[kept[j]] = 1
    }
    for (s = 1; s <= symbols; s++) {
        if (s in described) continue
        inside = s in in_objects
        for (k = 1; k <= unit_pieces && !inside; k++)
            inside = symbol_start[s] >= unit_start[k] && symbol_start[s] < unit_end[k]
        if (inside)
            print "undescribed", symbol_at[symbol_start[s]], hex(symbol_start[s]) ":" hex(symbol_end[s])
    }
}
