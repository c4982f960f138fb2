#!/bin/bash
# SPDX-License-Identifier: MIT
# The release refuses bad input before it builds anything, with one line "release: ...", the
# only line it prints on either output, and leaves nothing behind: no output folder and no half-made one beside it.
# usage: check_release_refusals.sh RELEASE MAKE_OPENPGP_KEY
set -euo pipefail
release=$1
make_key=$2
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
failures=0

mkdir "$work/keys" "$work/other" "$work/expired" "$work/certify-only"
"$make_key" "$work/keys" &
"$make_key" "$work/other" "someone else" &
"$make_key" "$work/expired" "expired" 20010101T000000 sign 1d &
"$make_key" "$work/certify-only" "certifies only" 20010101T000000 cert &
wait
cd "$work"
echo 'not the passphrase' >wrong-passphrase
echo 'no key at all' >not-a-key.asc
cat keys/key.asc other/key.asc >two-keys.asc
mkdir full && touch full/file
touch plain-file

# case name | arguments | what the error must say
while IFS='|' read -r name arguments expected; do
    [ -n "$name" ] || continue
    name=$(echo $name) arguments=$(echo $arguments) expected=$(echo $expected)
    rm -rf out .out.partial.* 2>/dev/null || true
    # A preset that does not exist, where the case names none: were a refusal missed, the
    # build would stop at once.
    guard=(--preset no-such-preset)
    [[ " $arguments " != *" --preset "* ]] || guard=()
    # shellcheck disable=SC2086 # the arguments are words
    if message=$("$release" "${guard[@]}" $arguments 2>&1); then
        echo "FAIL $name: accepted: $arguments" >&2
        failures=$((failures + 1))
        continue
    fi
    last=$(echo "$message" | tail -n 1)
    leftovers=$(find . -maxdepth 1 \( -name out -o -name '.out.partial.*' -o -name '.full.partial.*' \) -print)
    if ! [[ $last =~ ^release:\ .*$expected ]]; then
        echo "FAIL $name: said '$last', expected 'release: ...$expected'" >&2
        failures=$((failures + 1))
    elif [ "$(echo "$message" | wc -l)" -ne 1 ]; then
        echo "FAIL $name: said more than its one line: $(echo "$message" | tr '\n' '|')" >&2
        failures=$((failures + 1))
    elif [ -n "$leftovers" ] || [ "$(ls -A full)" != file ]; then
        echo "FAIL $name: left $leftovers" >&2
        failures=$((failures + 1))
    else
        echo "ok   $name: $last"
    fi
done <<'CASES'
output folder not empty      | --openpgp-key keys/key.asc --openpgp-passphrase-file keys/passphrase full | full exists and is not empty
output is a file             | --openpgp-key keys/key.asc --openpgp-passphrase-file keys/passphrase plain-file | plain-file exists and is not a folder
output's parent missing      | --openpgp-key keys/key.asc --openpgp-passphrase-file keys/passphrase no/such/out | no/such does not exist
key file missing             | --openpgp-key missing.asc --openpgp-passphrase-file keys/passphrase out | no readable key file missing.asc
key file holds no key        | --openpgp-key not-a-key.asc --openpgp-passphrase-file keys/passphrase out | not-a-key.asc holds no OpenPGP key
public key only              | --openpgp-key keys/public.asc --openpgp-passphrase-file keys/passphrase out | public.asc holds no secret key
two secret keys              | --openpgp-key two-keys.asc --openpgp-passphrase-file keys/passphrase out | more than one secret key
wrong passphrase             | --openpgp-key keys/key.asc --openpgp-passphrase-file wrong-passphrase out | the passphrase in wrong-passphrase does not open keys/key.asc
another key's passphrase     | --openpgp-key keys/key.asc --openpgp-passphrase-file other/passphrase out | does not open keys/key.asc
no passphrase for a locked key | --openpgp-key keys/key.asc out | keys/key.asc needs its passphrase
expired key                  | --openpgp-key expired/key.asc --openpgp-passphrase-file expired/passphrase out | expired/key.asc cannot sign
key that only certifies      | --openpgp-key certify-only/key.asc --openpgp-passphrase-file certify-only/passphrase out | certify-only/key.asc cannot sign
passphrase file missing      | --openpgp-key keys/key.asc --openpgp-passphrase-file missing out | no readable passphrase file missing
passphrase without a key     | --openpgp-passphrase-file keys/passphrase out | a passphrase file .* but no key
preset the release lacks     | --openpgp-key keys/key.asc --openpgp-passphrase-file keys/passphrase --preset sanitize out | sanitize is not a preset of the release: default dynamic windows-x86 windows-x64 linux-
preset named twice           | --preset default --preset dynamic --preset default out | --preset default named twice
one Windows preset alone     | --preset windows-x64 out | only Windows presets \(windows-x64\): no .deb or .rpm for the repositories; name a Linux preset too
both Windows presets, signed | --openpgp-key keys/key.asc --openpgp-passphrase-file keys/passphrase --preset windows-x86 --preset windows-x64 out | only Windows presets \(windows-x86 windows-x64\): no .deb or .rpm
CASES

# The same key, named by the environment instead, is refused the same way.
if message=$(TEMP_TEMPLATE_SIGN_OPENPGP_KEY=keys/key.asc TEMP_TEMPLATE_SIGN_OPENPGP_PASSPHRASE_FILE=wrong-passphrase \
    "$release" --preset no-such-preset out 2>&1 >/dev/null) || ! [[ $message == *"release: the passphrase in wrong-passphrase does not open keys/key.asc"* ]]; then
    echo "FAIL environment: said '$message'" >&2
    failures=$((failures + 1))
else
    echo "ok   environment variables: $(echo "$message" | tail -n 1)"
fi
# No key material in what it said.
if grep -qF "$(cat keys/passphrase)" <<<"$message"; then
    echo "FAIL the passphrase was shown" >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || { echo "$failures refusals wrong" >&2; exit 1; }
