#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes a throw-away OpenPGP signing key in DIR, as a publisher keeps one: the exported secret
# key and the file of its passphrase, and the public key alone.
#   DIR/key.asc, passphrase, public.asc
# usage: make_openpgp_key.sh DIR [NAME [CREATED [USAGE [EXPIRES]]]]
# The key dates from CREATED (default 2001-01-01, so that a release of any date may be signed
# with it); USAGE and EXPIRES as gpg --quick-generate-key takes them (default: sign, never).
set -eu
dir=$(cd "$1" && pwd)
name=${2:-temp-template release test}
created=${3:-20010101T000000}
usage=${4:-sign}
expires=${5:-never}
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
home=$work
cleanup_first() { gpgconf --homedir "$home" --kill all 2>/dev/null || true; }
gpg() {
    command gpg --homedir "$home" --batch --quiet --pinentry-mode loopback \
        --passphrase-file "$dir/passphrase" --faked-system-time "$created!" "$@" 2>/dev/null
}
od -An -N24 -tx1 /dev/urandom | tr -d ' \n' >"$dir/passphrase"
gpg --quick-generate-key "$name <release@example.invalid>" rsa3072 "$usage" "$expires"
gpg --armor --export-secret-keys >"$dir/key.asc"
gpg --armor --export >"$dir/public.asc"
