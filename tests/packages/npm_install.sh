# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154 # reference and suffix: set by archive_platform
# Sourced by the checks of the npm packages: what an install into a fresh folder must give.
# check_npm_install FOLDER PLATFORM-PACKAGE: node_modules/.bin's commands link to the platform
# package's native programs, the archive's own ($reference, $suffix), and no other platform's
# package was installed.
check_npm_install() {
    local folder=$1 package=$2 program command target
    for program in temp template; do
        command=$folder/node_modules/.bin/$program
        [ -L "$command" ] || { echo "$command: not a link to the program" >&2; return 1; }
        target=$(readlink -f "$command")
        [ "$target" = "$(readlink -f "$folder/node_modules/$package/bin/$program$suffix")" ] ||
            { echo "$command: links to $target, not to $package's program" >&2; return 1; }
        is_native_program "$target" || { echo "$command: $target is not a native program" >&2; return 1; }
        cmp "$reference/$program$suffix" "$target" || { echo "$command: not the archive's program" >&2; return 1; }
    done
    local installed
    for installed in "$folder"/node_modules/temp-template-*; do
        [ "$(basename "$installed")" = "$package" ] ||
            { echo "$folder: installed as well: $(basename "$installed")" >&2; return 1; }
    done
}
