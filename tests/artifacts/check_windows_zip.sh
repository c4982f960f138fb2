#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the Windows .zip with cpack, unsigned or signed, unpacks it and checks what a user
# gets: the programs (stripped, executable, headers as check_pe_headers.py wants them, signed
# and timestamped when asked, and run through the black-box suite), a README for Windows
# users, the licence and notices, as .txt files with CRLF line ends.
# usage: check_windows_zip.sh [-s SIGNER_DIR [-t TIMESTAMP_URL]] CPACK_CONFIG PE32|PE32+ VERSION
#            SUITE_COMMAND...
#   SIGNER_DIR holds what make_test_signer.sh makes; SUITE_COMMAND runs the black-box suite.
set -eu
# shellcheck source=SCRIPTDIR/artifact_check.sh
. "$(dirname "$0")/artifact_check.sh"
signer=
timestamp_url=
while getopts s:t: option; do
    case $option in
        s) signer=$OPTARG ;;
        t) timestamp_url=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
config=$1 format=$2 version=$3
shift 3
work_folder

# Signed with the given material, or unsigned whatever the build was configured with.
if [ -n "$signer" ]; then
    cpack_into "$config" ZIP .zip -D "CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE=$signer/cert.pem" \
        -D "CPACK_TEMP_TEMPLATE_SIGN_KEY=$signer/key.pem" \
        -D "CPACK_TEMP_TEMPLATE_SIGN_PASSPHRASE_FILE=$signer/passphrase" \
        -D "CPACK_TEMP_TEMPLATE_SIGN_TIMESTAMP_URL=$timestamp_url"
else
    cpack_into "$config" ZIP .zip -D CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE= -D CPACK_TEMP_TEMPLATE_SIGN_KEY=
fi
zip=$package
unpack "$zip" "$work/root"
top=$(only_folder "$work/root" "the .zip") || exit 1

for file in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt bin/temp.exe bin/template.exe; do
    [ -f "$top/$file" ] || fail "the .zip lacks $file"
done
# Beside the programs and find_package's files, only text a Windows user opens as such: .txt,
# with CRLF line ends.
cr=$(printf '\r')
for file in $(cd "$top" && find . -type f ! -path './bin/*.exe' ! -path './share/cmake/*.cmake'); do
    case $file in
        *.txt) ;;
        *) fail "the .zip holds $file, which is no program and no .txt" ;;
    esac
    lines=$(tr -cd '\n' <"$top/$file" | wc -c)
    [ "$lines" -gt 0 ] && [ "$(grep -c "$cr\$" "$top/$file")" -eq "$lines" ] &&
        [ "$(tail -c 1 "$top/$file")" = "" ] || fail "$file has lines that do not end in CRLF"
done
for text in 'bin\temp.exe' 'bin\template.exe' '%ERRORLEVEL%' '$LASTEXITCODE' LICENSE.txt \
    THIRD-PARTY-NOTICES.txt "temp-template $version "; do
    grep -qF "$text" "$top/README.txt" || fail "README.txt does not say $text"
done
# What a Windows user reads is plain text, and the files it names are the .zip's own.
for file in README.txt THIRD-PARTY-NOTICES.txt; do
    ! grep -nE '<!--|^#|^\||\*\*|`[^` ]+`' "$top/$file" || fail "$file holds Markdown, not plain text"
    for named in $(grep -oE '\b[A-Z][A-Z0-9_-]+\.txt\b|bin\\[a-z]+\.exe' "$top/$file" | tr '\\' / | sort -u); do
        [ -f "$top/$named" ] || fail "$file names $named, which the .zip does not hold"
    done
done
programs="$top/bin/temp.exe $top/bin/template.exe"
for program in $programs; do
    name=$(basename "$program")
    zipinfo "$zip" "*/bin/$name" | grep -q '^-rwx' || fail "$name is not executable in the .zip"
done
# shellcheck disable=SC2086 # two paths without spaces: the temporary folder's
check_stripped $programs
# shellcheck disable=SC2086 # two paths without spaces: the temporary folder's
"${TEMP_TEMPLATE_PYTHON:-python3}" "$here/check_pe_headers.py" "$format" "$version" $programs

for program in $programs; do
    name=$(basename "$program")
    if [ -z "$signer" ]; then
        ! osslsigncode extract-signature -in "$program" -out "$work/signature" >/dev/null 2>&1 ||
            fail "$name: signed, yet no signing was asked for"
        continue
    fi
    osslsigncode verify -CAfile "$signer/cert.pem" ${timestamp_url:+-TSA-CAfile "$signer/tsa.pem"} \
        -in "$program" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log" >&2; fail "$name: signature does not verify"; }
    if grep -q 'Timestamp Server Signature verification: ok' "$work/verify.log"; then
        [ -n "$timestamp_url" ] || fail "$name: a timestamp without a timestamp server"
    else
        [ -z "$timestamp_url" ] || { cat "$work/verify.log" >&2; fail "$name: no timestamp countersignature"; }
    fi
    ! osslsigncode verify -CAfile "$signer/other.pem" -in "$program" >/dev/null 2>&1 ||
        fail "$name: verified against a certificate that did not sign it"
    echo "$name: signature${timestamp_url:+ and timestamp} verify"
done

# The suite runs under wine, which sees this machine's root as drive Z:.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
run_suite "$(windows_path "$top/bin/temp.exe")" "$(windows_path "$top/bin/template.exe")" "$@"
