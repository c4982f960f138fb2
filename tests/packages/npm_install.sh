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

# A registry that knows nothing and records what it is asked (registry_standin.py), in FOLDER:
# sets standin_registry, its URL. npm pointed at it and asked nothing (check_no_registry_request)
# took everything from the tarballs; a closed port would not tell a lookup that failed at once
# from none. stop_registry_standin ends it.
start_registry_standin() { # FOLDER
    mkdir -p "$1"
    rm -f "$1/url"
    standin_log=$1/requests.log
    /usr/bin/python3 "$here/registry_standin.py" "$standin_log" "$1/url" &
    standin_pid=$!
    local _
    for _ in $(seq 100); do
        [ -s "$1/url" ] && break
        kill -0 "$standin_pid" 2>/dev/null || { echo "the registry stand-in did not start" >&2; return 1; }
        sleep 0.1
    done
    # shellcheck disable=SC2034 # for the caller
    standin_registry=$(cat "$1/url")
}
stop_registry_standin() {
    [ -z "${standin_pid:-}" ] || { kill "$standin_pid" 2>/dev/null; wait "$standin_pid" 2>/dev/null || true; }
}
check_no_registry_request() { # WHAT
    [ ! -s "$standin_log" ] ||
        { echo "$1 asked the registry $(wc -l <"$standin_log") time(s): $(head -n 3 "$standin_log" | paste -sd ' ')" >&2; return 1; }
}
