#!/bin/bash
# SPDX-License-Identifier: MIT
# The release check trusts only the key it is given: a copy of the release signed throughout
# by another key, with that key inside it as temp-template-archive-key.asc (an impostor's
# release, every signature and checksum of it sound), must be refused by check_release.sh,
# and by each of its checks that verifies a signature: one that verified with the key found
# inside would pass here.
# usage: check_release_impostor.sh RELEASE-DIR TRUSTED-PUBLIC-KEY WORK-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/release/release_check_helpers.sh
. "$here/release_check_helpers.sh"
release_check_arguments "$@" impostor
home=$scratch/gnupg
cleanup_first() {
    gpgconf --homedir "$home" --kill all 2>/dev/null || true
    rm -rf "$scratch"
}
cleanup_on_exit
cleanup_first
mkdir -p "$scratch/key" "$home"
chmod 700 "$home"
"$here/../artifacts/make_openpgp_key.sh" "$scratch/key" "an impostor"
signing=(--homedir "$home" --batch --quiet --pinentry-mode loopback --passphrase-file "$scratch/key/passphrase")
gpg "${signing[@]}" --import "$scratch/key/key.asc" 2>/dev/null
fingerprint=$(gpg --homedir "$home" --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
sign() { gpg "${signing[@]}" --yes --local-user "$fingerprint" "$@" 2>/dev/null; }

impostor=$scratch/release
cp -a "$release" "$impostor"
rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_path $home" --define "_gpg_name $fingerprint" \
    --define "_gpg_sign_cmd_extra_args ${signing[*]}" "$impostor"/rpm/*.rpm >"$scratch/rpmsign.log" 2>&1 </dev/null
# The rpm metadata over the packages as now signed.
createrepo_c --quiet --no-database "$impostor/rpm" >/dev/null
sign --armor --detach-sign --output "$impostor/rpm/repodata/repomd.xml.asc" "$impostor/rpm/repodata/repomd.xml"
sign --clearsign --output "$impostor/apt/dists/stable/InRelease" "$impostor/apt/dists/stable/Release"
sign --armor --detach-sign --output "$impostor/apt/dists/stable/Release.gpg" "$impostor/apt/dists/stable/Release"
cp "$scratch/key/public.asc" "$impostor/temp-template-archive-key.asc"
(cd "$impostor" && find . -type f ! -name SHA256SUMS ! -name SHA256SUMS.asc -printf '%P\n' |
    LC_ALL=C sort | xargs sha256sum) >"$impostor/SHA256SUMS"
sign --armor --detach-sign --output "$impostor/SHA256SUMS.asc" "$impostor/SHA256SUMS"
# Sound in itself: its own key verifies it.
gpg --homedir "$home" --dearmor <"$scratch/key/public.asc" >"$scratch/impostor.gpg"
gpgv --keyring "$scratch/impostor.gpg" "$impostor/SHA256SUMS.asc" "$impostor/SHA256SUMS" 2>/dev/null
(cd "$impostor" && sha256sum --check --quiet SHA256SUMS)
echo "an impostor's release, sound by its own key $fingerprint"

if "$here/check_release.sh" "$impostor" "$trusted" "$work" >"$scratch/check.log" 2>&1; then
    echo "FAIL check_release.sh took an impostor's release" >&2
    exit 1
fi
failures=0
# Each check that verifies a signature, as check_release.sh names it when it fails.
for check in 'temp-template-archive-key.asc is not the trusted key' 'gpgv SHA256SUMS.asc' \
    'rpm -K: .*temp-template-[0-9]' 'rpm -K: .*temp-template-dynamic-' 'gpgv repomd.xml.asc' 'dnf install:' 'apt:'; do
    if grep -q "^FAIL $check" "$scratch/check.log"; then
        echo "ok   refused by check_release.sh: $check"
    else
        echo "FAIL not refused by check_release.sh: $check" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || { echo "check_release_impostor: $failures checks took the impostor's key" >&2; exit 1; }
echo "check_release_impostor: refused, by every check of a signature"
