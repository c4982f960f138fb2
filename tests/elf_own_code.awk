# SPDX-License-Identifier: MIT
# Reads `readelf --debug-dump=info` of a program and prints what its debug information says
# of the code compiled from this project's units, those named in UNITS (separated by colons):
#   unit NAME MACROS             one line per unit (fields separated by tabs); MACROS: yes when it carries macro info
#   function NAME LOW HIGH ARRAY one line per function with code, LOW and HIGH from its DIE
#                                (HIGH may be a length; "-" where it has address ranges
#                                instead), ARRAY: yes when a variable of it (or of a function
#                                inlined into it) is an array, or holds one, on the stack
# usage: awk -v units=programs/temp.cpp:programs/fixed_output.cpp -f elf_own_code.awk
function key(text) { # "<0x5a2f>" or "5a2f" -> "5a2f"
    gsub(/[<>]/, "", text)
    sub(/^0x0*/, "", text)
    sub(/^0+/, "", text)
    return text
}
function holds_array(die, depth,    member) {
    if (die == "" || depth > 32) return 0
    if (tag[die] == "DW_TAG_array_type") return 1
    if (tag[die] ~ /^DW_TAG_(const|volatile|restrict|atomic)_type$|^DW_TAG_typedef$/)
        return holds_array(type[die], depth + 1)
    if (tag[die] ~ /^DW_TAG_(structure|class|union)_type$/) {
        if (!(die in aggregate_holds_array)) {
            aggregate_holds_array[die] = 0
            for (member in parent)
                if (parent[member] == die && tag[member] == "DW_TAG_member" &&
                    holds_array(type[member], depth + 1))
                    aggregate_holds_array[die] = 1
        }
        return aggregate_holds_array[die]
    }
    return 0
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
/^ *<[0-9a-f]+><[0-9a-f]+>: Abbrev Number: [0-9]+ \(/ {
    split($0, parts, /[<>]/)
    depth = parts[2] + 0
    die = key(parts[4])
    if ($0 ~ /Abbrev Number: 0$/) { die = ""; next }
    tag[die] = $NF
    gsub(/[()]/, "", tag[die])
    if (depth == 0) unit = die
    unit_of[die] = unit
    parent[die] = depth > 0 ? open[depth - 1] : ""
    open[depth] = die
    order[++dies] = die
    next
}
die != "" && /^ *<[0-9a-f]+> +DW_AT_/ {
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
    else if (attribute ~ /^DW_AT_(GNU_)?macros$|^DW_AT_macro_info$/) macros[die] = 1
}
END {
    OFS = "\t"
    for (i = 1; i <= dies; i++) {
        die = order[i]
        if (tag[die] != "DW_TAG_compile_unit") continue
        own[die] = index(":" units ":", ":" name[die] ":") > 0
        if (own[die]) print "unit", name[die], (die in macros) ? "yes" : "no"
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
        if (tag[die] != "DW_TAG_subprogram" || !own[unit_of[die]] ||
            (low[die] == "" && ranges[die] == ""))
            continue
        print "function", name_of(die, 0), (low[die] != "" ? low[die] : "-"),
            (low[die] != "" ? high[die] : "-"), (die in has_array) ? "yes" : "no"
    }
}
