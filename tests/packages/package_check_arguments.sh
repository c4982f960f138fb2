# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # sourced: sets what the checks use
# The arguments of the checks of the wheels and npm packages, read as their usage line names
# them, so that each check states its arguments once:
#   package_check_arguments "USAGE" "$@"; shift "$arguments_read"
# Each word of USAGE is one argument, and sets the variable of its name in lower case, without
# -DIR: NAME-DIR a folder that exists (its absolute path), WORK-DIR the check's own folder,
# made anew (its absolute path), any other NAME the argument as given. A last word NAME...
# (one or more) or [NAME...] (none or more) takes the rest, which stay in "$@" after the shift.
# Fails with the usage line where the arguments do not fit it.
package_check_arguments() { # USAGE ARGUMENT...
    local usage=$1 word name rest=none
    shift
    arguments_read=0
    for word in $usage; do
        case $word in
        \[*...\]) rest=optional ;;
        *...) rest=required ;;
        *)
            [ $# -gt 0 ] || fail "usage: $(basename "$0") $usage"
            name=${word%-DIR}
            name=${name,,}
            name=${name//-/_}
            case $word in
            WORK-DIR) rm -rf "$1" && mkdir -p "$1" && printf -v "$name" '%s' "$(cd "$1" && pwd)" ;;
            *-DIR)
                [ -d "$1" ] || fail "$(basename "$0"): no folder $1"
                printf -v "$name" '%s' "$(cd "$1" && pwd)"
                ;;
            *) printf -v "$name" '%s' "$1" ;;
            esac
            shift
            arguments_read=$((arguments_read + 1))
            ;;
        esac
    done
    case $rest in
    none) [ $# -eq 0 ] || fail "usage: $(basename "$0") $usage" ;;
    required) [ $# -gt 0 ] || fail "usage: $(basename "$0") $usage" ;;
    esac
}
