#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the command blocks of the README and of docs/ as a reader pastes them, so that a block
# that no longer works fails a run. The line before each fenced block says who runs it:
#   <!-- doc-test: suite -->             this check, on the programs just built (on PATH), in a
#                                        fresh folder of its own
#   <!-- doc-test: suite PROJECT/FILE --> FILE of the example project PROJECT, a fresh folder
#                                        that holds only such blocks
#   <!-- doc-test: suite PROJECT -->     a shell block run in PROJECT's folder, once the files
#                                        of the blocks before it are written there
#   <!-- doc-test: ci STEP [FOLDER] -->  .ci/run, through "check_doc_commands.sh ci STEP", in
#                                        FOLDER of the source tree
#   <!-- doc-test: .ci/run -->           .ci/run itself: each command is one of its lines
#   <!-- doc-test: script FILE -->       FILE, a check that .ci/run calls, reads and runs it
# or the block's first line says "Not run by CI: why". A ```text block holds no commands.
# Any other block fails the check: nothing would run it, and so does a bare sudo anywhere.
# Placeholders are filled in: VERSION, and under CI the FetchContent URL (a clone of this
# repository).
# The programs are also installed into a prefix of the check's own, where CMake's find_package
# finds them as it would under /usr/local (CMAKE_PREFIX_PATH).
# usage: check_doc_commands.sh suite SOURCE_DIR WORK_DIR PROGRAMS_DIR VERSION BUILD_DIR
#        check_doc_commands.sh ci STEP [REPOSITORY]     (from CI, as root, after the builds)
set -uo pipefail

mode=$1
if [ "$mode" = suite ]; then
    source_dir=$2 work=$3 programs_dir=$(cd "$4" && pwd) version=$5 build_dir=$6
else
    step=$2 repository=${3:-}
    source_dir=$(cd "$(dirname "$0")/../.." && pwd)
    work=$source_dir/build/doc-commands/$step
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$source_dir/build/default/CMakeCache.txt" 2>/dev/null)
fi
placeholder_url=https://git.example.org/temp-template.git
# The README's example project that uses the installed programs, and takes FetchContent's lines.
cmake_example=cmake

rm -rf "$work"
mkdir -p "$work/blocks"
cd "$source_dir" || exit 1

shopt -s nullglob
documents=(docs/*.md)
shopt -u nullglob
# Every fenced block to a file of its own; an index line each: number, file, line, language,
# marker.
awk -v out="$work/blocks" '
    FNR == 1 { previous = ""; in_block = 0 }
    in_block && /^```/ { in_block = 0; close(block); next }
    in_block { print > block; next }
    /^```/ {
        n++
        block = out "/" n
        printf "" > block
        marker = previous ~ /^<!-- doc-test: .* -->$/ ? previous : ""
        sub(/^<!-- doc-test: /, "", marker)
        sub(/ -->$/, "", marker)
        printf "%d\t%s\t%d\t%s\t%s\n", n, FILENAME, FNR, substr($0, 4), marker > (out "/index")
        in_block = 1
        next
    }
    { previous = $0 }
' README.md "${documents[@]}"

# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
skipped=0 ran=0
# A block's text with VERSION filled in where it is a placeholder of a name, not CMake's keyword.
filled() { sed "s/\([-_:=v]\)VERSION/\1$version/g" "$work/blocks/$1"; }
# The command of a language, and its Debian package.
tool_of() {
    case $1 in
    sh) echo bash:bash ;;
    python) echo python3:python3 ;;
    js) echo node:nodejs ;;
    go) echo go:golang-go ;;
    cmake) echo cmake:cmake ;;
    *) echo "" ;;
    esac
}
have_tool() { # WHERE LANGUAGE
    local tool
    tool=$(tool_of "$2")
    [ -n "$tool" ] || { fail_later_at "$1" "no way to run a block of language '$2'"; return 1; }
    command -v "${tool%%:*}" >/dev/null && return 0
    if [ -n "${CI:-}" ]; then
        fail_later_at "$1" "needs ${tool%%:*} (package ${tool#*:}), missing under CI"
    else
        echo "$1: skipped: needs ${tool%%:*} (package ${tool#*:})"
        skipped=$((skipped + 1))
    fi
    return 1
}
run_logged() { # WHERE COMMAND...: runs it; in the suite its output is shown only when it fails
    local where=$1 log
    shift
    if [ "$mode" = ci ]; then
        # CI's log shows it as it runs.
        echo "$where: running"
        log() { "$@" 2>&1; }
    else
        log=$(mktemp "$work/log.XXXXXX")
        log() { "$@" >"$log" 2>&1; }
    fi
    if log "$@"; then
        echo "$where: passed"
        ran=$((ran + 1))
    else
        local status=$?
        [ "$mode" = ci ] || cat "$log" >&2
        fail_later_at "$where" "failed with status $status"
    fi
}

# --- Which blocks are run, by whom; and the cheap checks of the blocks CI runs.
declare -a suite_blocks=() ci_blocks=()
while IFS=$'\t' read -r n file line language marker; do
    where="$file:$line"
    read -r kind argument folder <<<"$marker"
    case $kind in
    suite) suite_blocks+=("$n") ;;
    ci)
        [ -n "$argument" ] || fail_later_at "$where" "'doc-test: ci' names no step"
        if [ "$mode" = suite ] && ! grep -q "check_doc_commands.sh ci $argument\\b" .ci/run; then
            fail_later_at "$where" "no step of .ci/run runs 'check_doc_commands.sh ci $argument'"
        fi
        [ "$mode" = ci ] && [ "$argument" = "$step" ] && ci_blocks+=("$n")
        # The commit that a FetchContent example names must be one of this repository's, where
        # this is a clone with its history (not a source package or a shallow clone).
        commit=$(sed -n 's/^ *GIT_TAG \([0-9a-f]\{40\}\)\b.*/\1/p' "$work/blocks/$n")
        if [ "$mode" = suite ] && [ -n "$commit" ] && [ -d .git ] && command -v git >/dev/null &&
            [ "$(git rev-parse --is-shallow-repository 2>/dev/null)" = false ] &&
            ! git cat-file -e "$commit^{commit}" 2>/dev/null; then
            fail_later_at "$where" "names commit $commit, which this repository does not hold"
        fi
        ;;
    .ci/run)
        # Each command, without its comment, as a line of .ci/run.
        while IFS= read -r command; do
            grep -qxF -- "$command" <(sed 's/^[[:space:]]*//' .ci/run) ||
                fail_later_at "$where" ".ci/run has no line '$command'"
        done < <(sed -e 's/[[:space:]]\{1,\}#.*$//' -e '/^#/d' -e '/^[[:space:]]*$/d' "$work/blocks/$n")
        ;;
    script)
        { [ -n "$argument" ] && [ -f "$argument" ]; } || fail_later_at "$where" "'doc-test: script' names no file of the tree"
        grep -qF -- "$argument" .ci/run || fail_later_at "$where" ".ci/run never calls $argument"
        ;;
    "")
        if [ "$language" != text ] && ! head -n 1 "$work/blocks/$n" | grep -q 'Not run by CI: .'; then
            fail_later_at "$where" "a command block that nothing runs: mark it (see tests/artifacts/check_doc_commands.sh)"
        fi
        ;;
    *) fail_later_at "$where" "unknown marker 'doc-test: $marker'" ;;
    esac
done <"$work/blocks/index"

# One form for privilege wherever a reader may paste, in blocks and in the code of prose alike:
# $(command -v sudo), which is sudo where there is one and nothing for root on a system without
# it. A bare sudo fails there (status 127); a variable that another block set is unset in a
# fresh shell.
while IFS=: read -r file line text; do
    fail "$file:$line" "privilege by '$text': write \$(command -v sudo)"
done < <(awk '
    FNR == 1 { in_block = 0 }
    /^```/ { in_block = !in_block; next }
    { code = in_block ? $0 : ""
      if (!in_block) { n = split($0, part, "`"); for (i = 2; i <= n; i += 2) code = code " " part[i] " ;" }
      gsub(/command -v sudo/, "", code)
      if (code ~ /(^|[^[:alnum:]_-])sudo[[:space:]]+[^[:space:];]|[$][{]?sudo([^[:alnum:]_]|$)/) print FILENAME ":" FNR ":" code }
' README.md "${documents[@]}")

block_field() { awk -F '\t' -v n="$1" -v f="$2" '$1 == n { print $f }' "$work/blocks/index"; }

# Sets the caller's where, language and dir for block N, and makes dir.
open_block() { # N
    where="$(block_field "$1" 2):$(block_field "$1" 3)"
    language=$(block_field "$1" 4)
    dir=$work/block-$1
    mkdir -p "$dir"
}

# --- The suite's blocks, on the programs just built.
run_suite_block() { # N
    local n=$1 where language argument dir
    open_block "$n"
    argument=$(block_field "$n" 5 | awk '{ print $2 }')
    case $argument in
    */*)
        # A file of an example project, written as it stands.
        mkdir -p "$work/project-${argument%%/*}"
        filled "$n" >"$work/project-$argument"
        [ "$language" = text ] || project_languages[${argument%%/*}]+=" $language"
        return 0
        ;;
    ?*)
        dir=$work/project-$argument
        [ -d "$dir" ] || { fail_later_at "$where" "no block before it is a file of project '$argument'"; return 0; }
        for tool_language in ${project_languages[$argument]:-}; do
            have_tool "$where" "$tool_language" || return 0
        done
        ;;
    esac
    have_tool "$where" "$language" || return 0
    case $language in
    sh)
        filled "$n" >"$work/block-$n.sh"
        run_logged "$where" bash -c 'cd "$1" && bash -e "$2"' _ "$dir" "$work/block-$n.sh"
        # The CMake example's tests, taken out: its ctest call must fail, not pass testing
        # nothing.
        if [ -f "$dir/CMakeLists.txt" ] && grep -q 'add_test' "$dir/CMakeLists.txt"; then
            run_without_tests "$n" "$where" "$dir"
        fi
        ;;
    python) filled "$n" >"$dir/block.py" && run_logged "$where" bash -c 'cd "$1" && python3 block.py' _ "$dir" ;;
    js) filled "$n" >"$dir/block.js" && run_logged "$where" bash -c 'cd "$1" && node block.js' _ "$dir" ;;
    *) fail_later_at "$where" "the suite runs no '$language' block" ;;
    esac
}

# The project of block N's folder, with every foreach that adds a test left out, run by block N:
# it must fail, and say that it found no test.
run_without_tests() { # N WHERE FOLDER
    local n=$1 where=$2 dir=$3 copy=$3-without-tests log
    rm -rf "$copy"
    mkdir -p "$copy"
    (cd "$dir" && find . -maxdepth 1 -type f -exec cp {} "$copy/" \;)
    awk '/^foreach\(/ { held = $0 "\n"; inside = 1; next }
        inside { held = held $0 "\n"; if (/add_test/) tests = 1
                 if (/^endforeach\(/) { if (!tests) printf "%s", held; inside = 0; tests = 0 }; next }
        { print }' "$dir/CMakeLists.txt" >"$copy/CMakeLists.txt"
    if cmp -s "$dir/CMakeLists.txt" "$copy/CMakeLists.txt" || grep -q add_test "$copy/CMakeLists.txt"; then
        fail_later_at "$where" "could not take the tests out of its CMakeLists.txt"
        return 0
    fi
    log=$work/block-$n-without-tests.log
    if bash -c 'cd "$1" && bash -e "$2"' _ "$copy" "$work/block-$n.sh" >"$log" 2>&1; then
        cat "$log" >&2
        fail_later_at "$where" "passed with the tests taken out of its CMakeLists.txt"
    elif ! grep -q 'No tests were found' "$log"; then
        cat "$log" >&2
        fail_later_at "$where" "with the tests taken out, failed for another reason than finding none"
    else
        echo "$where: fails with the tests taken out, as it should"
        ran=$((ran + 1))
    fi
}

# --- CI's blocks of one step, in their folders, as root on CI's machine.
run_ci_block() { # N
    local n=$1 where language folder dir
    open_block "$n"
    folder=$(block_field "$n" 5 | awk '{ print $3 }')
    # podman with storage and settings of its own, as the test oci_image has them: runc, since
    # Debian 12's crun refuses hybrid cgroup hierarchies, and no default ulimits.
    if grep -q podman "$work/blocks/$n"; then
        mkdir -p "$work/podman"
        printf '[containers]\ndefault_ulimits = []\n[engine]\nruntime = "runc"\ncgroup_manager = "cgroupfs"\nevents_logger = "none"\ntmp_dir = "%s/tmp"\n' \
            "$work/podman" >"$work/podman/containers.conf"
        printf '[storage]\ndriver = "vfs"\ngraphroot = "%s/storage"\nrunroot = "%s/run"\n' \
            "$work/podman" "$work/podman" >"$work/podman/storage.conf"
        export CONTAINERS_CONF=$work/podman/containers.conf CONTAINERS_STORAGE_CONF=$work/podman/storage.conf
        podman_used=1
    fi
    case $language in
    sh)
        filled "$n" >"$dir/block.sh"
        run_logged "$where" bash -c 'cd "$1" && bash -e "$2"' _ "$source_dir/${folder:-.}" "$dir/block.sh"
        ;;
    cmake) run_fetchcontent_block "$n" "$where" "$dir" ;;
    *) fail_later_at "$where" "CI runs no '$language' block" ;;
    esac
}

# A FetchContent example as the README has the user take it: in its CMake example project, in
# place of find_package, run as that example is run, from a clone of this repository; by a tag
# as written only where the clone carries it, never by one made for the check.
run_fetchcontent_block() { # N WHERE FOLDER
    local n=$1 where=$2 dir=$3 tag block file run=""
    [ -n "$repository" ] || { fail_later_at "$where" "needs the repository to fetch from"; return 0; }
    tag=$(sed -n 's/^ *GIT_TAG \([^ )]*\).*/\1/p' "$work/blocks/$n")
    if ! [[ $tag =~ ^[0-9a-f]{40}$ ]] &&
        ! git -C "$repository" rev-parse -q --verify "refs/tags/$tag" >/dev/null; then
        if [ "$tag" = "v$version" ]; then
            echo "$where: not run: $tag is the version being built, not tagged yet;" \
                "checked as written once it is (docs/packaging.md, Releasing)"
            skipped=$((skipped + 1))
        else
            fail_later_at "$where" "the repository has no tag $tag"
        fi
        return 0
    fi
    while IFS=$'\t' read -r block _ _ _ marker; do
        read -r _ file <<<"$marker"
        case $file in
        "$cmake_example"/*) filled "$block" >"$dir/${file#*/}" ;;
        "$cmake_example") run=$block ;;
        esac
    done < <(awk -F '\t' '$5 ~ /^suite / { print }' "$work/blocks/index")
    if [ -z "$run" ] || ! grep -q '^find_package(temp-template ' "$dir/CMakeLists.txt" 2>/dev/null; then
        fail_later_at "$where" "no CMake example project with find_package(temp-template) to take it"
        return 0
    fi
    filled "$n" | sed "s|$placeholder_url|$repository|" >"$dir/fetchcontent.cmake"
    sed -i -e "/^find_package(temp-template /{r $dir/fetchcontent.cmake" -e 'd;}' "$dir/CMakeLists.txt"
    rm "$dir/fetchcontent.cmake"
    filled "$run" >"$work/block-$n-run.sh"
    run_logged "$where" bash -c 'cd "$1" && bash -e "$2"' _ "$dir" "$work/block-$n-run.sh"
}

if [ "$mode" = suite ]; then
    export PATH="$programs_dir:$PATH"
    # As installed for the user; a Go of its own caches and no toolchain download.
    cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail_later_at "$build_dir" "cmake --install failed"; }
    export CMAKE_PREFIX_PATH=$work/prefix
    export GOCACHE=$work/go-cache GOPATH=$work/go-path GOFLAGS=-modcacherw GOTOOLCHAIN=local
    declare -A project_languages=()
    for n in "${suite_blocks[@]}"; do run_suite_block "$n"; done
else
    podman_used=0
    for n in "${ci_blocks[@]}"; do run_ci_block "$n"; done
    # Nothing of podman's left running or mounted.
    if [ "$podman_used" = 1 ]; then podman system reset --force >/dev/null 2>&1 || true; fi
    [ "${#ci_blocks[@]}" -gt 0 ] || fail_later_at "$step" "no block is marked 'doc-test: ci $step'"
fi

echo "command blocks: $ran passed, $skipped skipped, $failures failed"
[ "$failures" -eq 0 ] || exit 1
[ "$skipped" -eq 0 ] || [ "$mode" = ci ] || exit 77
exit 0
