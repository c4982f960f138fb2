#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The wheel of one platform as users install it, offline: pip, with no index, from the folder
# of wheels; for this machine into a fresh virtual environment, whose bin/ must then hold the
# archive's very programs, with the module's pytest table and the failure cases through
# venv/bin/template; for another platform (EMULATOR given) with --platform into a folder,
# the programs run under the emulator (qemu-user, wine). For an architecture with no wheel
# tag, checks that there is none.
# usage: check_wheels.sh WHEELS-DIR ARCHIVE WORK-DIR [EMULATOR...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Debian's, which sees its pytest and twine, whatever Python comes first on PATH.
python=${TEMP_TEMPLATE_PYTHON:-/usr/bin/python3}
# shellcheck source=SCRIPTDIR/archive_platform.sh
. "$here/archive_platform.sh"
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
fail_prefix="check_wheels: "
# shellcheck source=tests/packages/package_check_arguments.sh
. "$here/package_check_arguments.sh"
package_check_arguments "WHEELS-DIR ARCHIVE WORK-DIR [EMULATOR...]" "$@"
shift "$arguments_read"
emulator=("$@")

archive_platform "$archive" "$work/archive"
shopt -s nullglob
found=("$wheels"/temp_template-*-py3-none-*"$wheel_tag"*.whl)
if [ "$wheel_tag" = - ]; then
    arch=$(basename "$archive" .tar.gz)
    found=("$wheels"/*"${arch##*-}"*.whl)
    [ ${#found[@]} -eq 0 ] || fail "${found[*]}: a wheel where no tag is true"
    echo "no wheel for ${arch##*-}, as none has a true tag"
    exit 0
fi
[ ${#found[@]} -eq 1 ] || fail "not one wheel tagged $wheel_tag in $wheels: ${found[*]}"
wheel=${found[0]}

# The tag is true: a program that asks nothing of the system's C library (no loader, no
# library), on a kernel at least as new as its ELF note wants, where the oldest systems of
# the manylinux version have: CentOS 7's 3.10 for 2.17, Ubuntu 18.04's 4.15 for 2.27.
if [ -z "$suffix" ]; then
    case $wheel_tag in
    manylinux_2_17_*) kernel=3.10.0 ;;
    manylinux_2_27_*) kernel=4.15.0 ;;
    *) fail "$wheel_tag: no kernel known to this check for that manylinux version" ;;
    esac
    for program in temp template; do
        ! readelf -lW "$reference/$program" | grep -q 'INTERP' || fail "$program: has a loader, not static"
        ! readelf -dW "$reference/$program" | grep -q '(NEEDED)' || fail "$program: needs a shared library"
        needs=$(readelf -nW "$reference/$program" | sed -n 's/.*OS: Linux, ABI: \([0-9.]*\).*/\1/p')
        [ -n "$needs" ] || fail "$program: no ELF note of the kernel it needs"
        [ "$(printf '%s\n' "$needs" "$kernel" | sort -V | tail -n 1)" = "$kernel" ] ||
            fail "$program needs Linux $needs, newer than the $kernel of $wheel_tag's systems"
    done
    echo "$wheel_tag: true of static programs that need Linux $needs (the oldest such systems have $kernel)"
fi
twine check --strict "$wheel" >/dev/null || fail "twine check: $(twine check --strict "$wheel")"

# A fresh environment; Debian's pytest seen through its system site packages.
venv=$work/venv
rm -rf "$venv" "$work/target"
"$python" -m venv --system-site-packages "$venv"
started=$(date +%s%N)
if [ ${#emulator[@]} -eq 0 ]; then
    "$venv/bin/pip" install --quiet --no-index --find-links "$wheels" temp-template
    bin=$venv/bin
else
    "$venv/bin/pip" install --quiet --no-index --find-links "$wheels" --only-binary=:all: \
        --platform "$wheel_tag" --target "$work/target" temp-template
    bin=$work/target/bin
fi
took=$((($(date +%s%N) - started) / 1000000))
for program in temp template; do
    is_native_program "$bin/$program$suffix" || fail "$bin/$program$suffix: not a native program"
    cmp "$reference/$program$suffix" "$bin/$program$suffix" || fail "$bin/$program$suffix: not the archive's program"
done
echo "$(basename "$wheel"): $(stat -c %s "$wheel") bytes, installed in $took ms; its programs are the archive's"
if [ ${#emulator[@]} -eq 0 ]; then
    # Nothing written beside the test in the source tree: no cache, no bytecode.
    (cd "$work" && PYTHONDONTWRITEBYTECODE=1 "$venv/bin/python" -m pytest -q -p no:cacheprovider "$here/test_wheel_module.py")
fi
"$python" "$here/failure_cases.py" template "$reference/template$suffix" "$bin/template$suffix" "${emulator[@]}"
