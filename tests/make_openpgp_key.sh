#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes a throw-away OpenPGP signing key in DIR, as a publisher keeps one: the exported secret
# key and the file of its passphrase, and the public key alone.
#   DIR/key.asc, passphrase, public.asc
# usage: make_openpgp_key.sh DIR [NAME]
# The key dates from 2001, so that a release of any date may be signed with it.
set -eu
dir=$(cd "$1" && pwd)
name=${2:-temp-template release test}
home=$(mktemp -d)
trap 'gpgconf --homedir "$home" --kill all 2>/dev/null; rm -rf "$home"' EXIT
gpg() {
    command gpg --homedir "$home" --batch --quiet --pinentry-mode loopback \
        --passphrase-file "$dir/passphrase" --faked-system-time 20010101T000000! "$@"
}
od -An -N24 -tx1 /dev/urandom | tr -d ' \n' >"$dir/passphrase"
gpg --quick-generate-key "$name <release@example.invalid>" rsa3072 sign never 2>/dev/null
gpg --armor --export-secret-keys >"$dir/key.asc" 2>/dev/null
gpg --armor --export >"$dir/public.asc" 2>/dev/null
