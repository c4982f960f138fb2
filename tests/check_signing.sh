#!/bin/sh
# SPDX-License-Identifier: MIT
# Signs copies of the programs with a throw-away certificate whose key has a passphrase, with
# and without a timestamp countersignature from a throw-away authority on loopback, and checks
# each with osslsigncode verify. The programs themselves must come out untouched.
# usage: check_signing.sh SIGN_SCRIPT PYTHON TIMESTAMP_SERVER PROGRAM...
set -eu
sign=$1
python=$2
timestamp_server=$3
shift 3
work=$(mktemp -d)
server_pid=
cleanup() {
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
fail() {
    echo "$*" >&2
    exit 1
}

openssl rand -hex 24 >passphrase
openssl req -x509 -newkey rsa:2048 -keyout key.pem -passout file:passphrase -out cert.pem \
    -days 2 -subj "/CN=temp-template test signing" -addext extendedKeyUsage=codeSigning 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem \
    -days 2 -subj "/CN=someone else" -addext extendedKeyUsage=codeSigning 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.pem \
    -days 2 -subj "/CN=temp-template test timestamps" \
    -addext extendedKeyUsage=critical,timeStamping 2>/dev/null
echo 01 >serial
cat >ts.cnf <<CONFIG
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $work/serial
crypto_device = builtin
signer_cert = $work/tsa.pem
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
CONFIG

"$python" "$timestamp_server" "$work/ts.cnf" >port &
server_pid=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s port ] && break
    sleep 0.5
done
[ -s port ] || fail "the timestamp authority did not start"
url="http://127.0.0.1:$(cat port)"

for program in "$@"; do
    name=$(basename "$program")
    cp "$program" "unsigned-$name"
    osslsigncode verify -CAfile cert.pem -in "unsigned-$name" >/dev/null 2>&1 &&
        fail "$name: an unsigned program passed verification"

    "$sign" cert.pem key.pem passphrase "" "$program" "signed-$name"
    osslsigncode verify -CAfile cert.pem -in "signed-$name" >verify.log 2>&1 ||
        { cat verify.log >&2; fail "$name: signature does not verify"; }
    grep -q 'Timestamp Server Signature verification: ok' verify.log &&
        fail "$name: a timestamp without a timestamp server"
    osslsigncode verify -CAfile other.pem -in "signed-$name" >/dev/null 2>&1 &&
        fail "$name: verified against a certificate that did not sign it"

    "$sign" cert.pem key.pem passphrase "$url" "$program" "stamped-$name"
    osslsigncode verify -CAfile cert.pem -TSA-CAfile tsa.pem -in "stamped-$name" >verify.log 2>&1 ||
        { cat verify.log >&2; fail "$name: timestamped signature does not verify"; }
    grep -q 'Timestamp Server Signature verification: ok' verify.log ||
        { cat verify.log >&2; fail "$name: no timestamp countersignature"; }

    cmp -s "$program" "unsigned-$name" || fail "$name: signing changed the program itself"
    echo "$name: signed, and signed with a timestamp; both verify"
done
