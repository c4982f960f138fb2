# SPDX-License-Identifier: MIT
# shellcheck shell=sh disable=SC2034 # sourced: sets what the checks use
# What the checks of packages, the image and the .zip share, sourced by each (". lib"): the
# harness (tests/harness.sh: fail, expect, the work folder removed on exit, cleanup_first),
# cpack into that folder, unpacking, and the questions every format asks of its programs:
# stripped, built for which architecture, and does the black-box suite pass on them.
# Sets: here (the check's folder), work (the work folder, once work_folder has run).

here=$(cd "$(dirname "$0")" && pwd)
# A sourced file cannot know its own path in sh: the harness as seen from a check under tests/,
# in tests/ itself or in .ci/.
for harness in "$here/../harness.sh" "$here/harness.sh" "$here/../tests/harness.sh"; do
    [ ! -f "$harness" ] || break
done
# shellcheck source=tests/harness.sh
. "$harness"

# Makes the package of cpack's GENERATOR from CONFIG into the work folder; sets package to it.
cpack_into() { # CONFIG GENERATOR SUFFIX [CPACK-ARGUMENT...]
    cpack_config=$1 generator=$2 suffix=$3
    shift 3
    cpack --config "$cpack_config" -G "$generator" -B "$work/out" "$@" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    package=$(find "$work/out" -maxdepth 1 -name "*$suffix")
    [ -n "$package" ] || fail "cpack made no $suffix package"
}

# Unpacks ARCHIVE (.deb, .tar.gz, .zip) into FOLDER, made new.
unpack() { # ARCHIVE FOLDER
    mkdir -p "$2"
    case $1 in
        *.deb) dpkg-deb -x "$1" "$2" ;;
        *.tar.gz) tar -xzf "$1" -C "$2" ;;
        *.zip) unzip -q "$1" -d "$2" ;;
        *) fail "no way to unpack $1" ;;
    esac || fail "$(basename "$1") does not unpack"
}

# The one folder that FOLDER holds, printed; fails unless there is exactly one.
only_folder() { # FOLDER WHAT
    top=$(find "$1" -mindepth 1 -maxdepth 1)
    [ "$(echo "$top" | wc -l)" -eq 1 ] && [ -d "$top" ] || fail "$2 does not hold one folder"
    echo "$top"
}

# The two builds are alternatives of different names, each of which takes the other's place:
# sets name, the package's, and other, the one it replaces.
package_names() { # static|dynamic
    case $1 in
        dynamic) name=temp-template-dynamic other=temp-template ;;
        *) name=temp-template other=temp-template-dynamic ;;
    esac
}

# binary_facts.py, with the interpreter that has its parsers (require_tools.sh checks it).
binary_facts() { # QUESTION FILE...
    "${TEMP_TEMPLATE_PYTHON:-python3}" "$here/binary_facts.py" "$@"
}

# Fails unless every PROGRAM is stripped of its symbol table and debug information.
check_stripped() { # PROGRAM...
    binary_facts stripped "$@" || exit 1
}

# Fails unless PROGRAM's own header says DEBIAN_ARCHITECTURE; CONTEXT says what claimed it.
check_architecture() { # PROGRAM DEBIAN_ARCHITECTURE CONTEXT
    built_for=$(binary_facts architecture "$1") || exit 1
    [ "$built_for" = "$2" ] || fail "$3 $2, yet $(basename "$1") is for $built_for"
}

# The black-box suite on TEMP and TEMPLATE: SUITE_COMMAND is the suite, after any emulator.
run_suite() { # TEMP TEMPLATE SUITE_COMMAND...
    temp=$1 template=$2
    shift 2
    TEMP_PROGRAM=$temp TEMPLATE_PROGRAM=$template TEST_TMPDIR="$work" "$@" --gtest_brief=1
}
