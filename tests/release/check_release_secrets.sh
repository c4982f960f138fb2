#!/bin/bash
# SPDX-License-Identifier: MIT
# The passphrases stay secret: makes a release signed with a throw-away OpenPGP key and the
# Windows programs with a throw-away Authenticode certificate, with stand-ins for gpg, rpmsign
# and osslsigncode first on PATH that record their arguments and environment, then run the
# real tool. Neither passphrase may show in any recorded command line or environment (each
# tool reads its passphrase from its file), in that of any process seen while the release
# runs, in what the release printed, in its logs or in the release. Each stand-in must have
# been run, or the check could not fail.
# The presets, a Windows one first, are built in their build folders as the release does.
# usage: check_release_secrets.sh WORK-DIR [PRESET...]   (default: windows-x64 default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
[ $# -ge 1 ] || { echo "usage: $(basename "$0") WORK-DIR [PRESET...]" >&2; exit 2; }
work=$(realpath -m "$1")
shift
presets=("${@:-windows-x64}")
[ $# -gt 0 ] || presets+=(default)
rm -rf "$work"
mkdir -p "$work/openpgp" "$work/authenticode" "$work/stand-ins" "$work/records"
timestamp_server=""
cleanup_first() {
    touch "$work/release.done" # ends the watcher below
    [ -z "$timestamp_server" ] || kill "$timestamp_server" 2>/dev/null || true
}
cleanup_on_exit

"$here/../artifacts/make_openpgp_key.sh" "$work/openpgp"
timestamp_url=$("$here/../artifacts/make_test_signer.sh" "$work/authenticode" python3 \
    "$here/../artifacts/timestamp_server.py")
timestamp_server=$(cat "$work/authenticode/timestamp_server.pid")

# Each stand-in: one record of argv and environment (NUL-separated) per run, then the tool.
for tool in gpg rpmsign osslsigncode; do
    real=$(command -v "$tool") || { echo "no $tool" >&2; exit 1; }
    cat >"$work/stand-ins/$tool" <<STAND_IN
#!/bin/sh
record=\$(mktemp "$work/records/$tool.XXXXXX")
printf '%s\\0' "\$0" "\$@" >"\$record.argv"
env -0 >"\$record.env"
exec "$real" "\$@"
STAND_IN
    chmod +x "$work/stand-ins/$tool"
done

preset_arguments=()
for preset in "${presets[@]}"; do preset_arguments+=(--preset "$preset"); done
echo "release of ${presets[*]}, signed, the tools recorded"
# Besides the stand-ins, every process of the machine, looked at while the release runs: one
# that lives long enough to be seen shows a passphrase nowhere either. grep reads them from
# a file, never from its command line.
secrets=$work/secrets
awk 'FNR == 1' "$work/openpgp/passphrase" "$work/authenticode/passphrase" >"$secrets"
: >"$work/seen"
(
    while [ ! -e "$work/release.done" ]; do
        { grep -lF -f "$secrets" /proc/[0-9]*/cmdline /proc/[0-9]*/environ 2>/dev/null || true; } |
            while read -r seen; do
                printf '%s: %s\n' "$seen" "$(tr '\0' ' ' <"${seen%/*}/cmdline" 2>/dev/null | cut -c1-200)"
            done >>"$work/seen"
        sleep 0.2
    done
) &
watcher=$!
status=0
PATH=$work/stand-ins:$PATH \
    TEMP_TEMPLATE_SIGN_CERTIFICATE=$work/authenticode/cert.pem \
    TEMP_TEMPLATE_SIGN_KEY=$work/authenticode/key.pem \
    TEMP_TEMPLATE_SIGN_PASSPHRASE_FILE=$work/authenticode/passphrase \
    TEMP_TEMPLATE_SIGN_TIMESTAMP_URL=$timestamp_url \
    "$source_dir/packaging/release" --openpgp-key "$work/openpgp/key.asc" \
    --openpgp-passphrase-file "$work/openpgp/passphrase" "${preset_arguments[@]}" \
    "$work/release" >"$work/release.log" 2>&1 || status=$?
touch "$work/release.done"
wait "$watcher" || true
tail -n 1 "$work/release.log"
# The build folders configured again without the signing settings, which cpack would go on using.
for preset in "${presets[@]}"; do
    (cd "$source_dir" && cmake --preset "$preset" >/dev/null)
done
[ "$status" -eq 0 ] || { echo "the release failed: $(tail -n 3 "$work/release.log")" >&2; exit 1; }

failures=0
for tool in gpg rpmsign osslsigncode; do
    runs=$(find "$work/records" -name "$tool.*.argv" | wc -l)
    if [ "$runs" -eq 0 ]; then
        echo "FAIL $tool was never run: nothing of it was checked" >&2
        failures=$((failures + 1))
    else
        echo "ok   $tool run $runs times"
    fi
done
# The records are files (TOOL.*.argv, TOOL.*.env): a record named below shows a passphrase.
if [ -s "$work/seen" ]; then
    echo "FAIL a passphrase in the command line or environment of:" >&2
    sort -u "$work/seen" >&2
    failures=$((failures + 1))
else
    echo "ok   no passphrase in any process seen while the release ran"
fi
"$here/check_no_key_material.sh" "$work/records" -- "$work/openpgp/passphrase" \
    "$work/authenticode/passphrase" || failures=$((failures + 1))
"$here/check_no_key_material.sh" "$work/release" "$work/release.log" "$source_dir/build/release-logs" \
    -- "$work/openpgp/passphrase" "$work/authenticode/passphrase" || failures=$((failures + 1))

[ "$failures" -eq 0 ] || { echo "check_release_secrets: $failures checks failed" >&2; exit 1; }
echo "check_release_secrets: no secret shown"
