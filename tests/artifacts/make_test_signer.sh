#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes throw-away signing material in DIR and starts a throw-away RFC 3161 timestamp
# authority on loopback; prints the authority's URL. Kill the process whose id is in
# DIR/timestamp_server.pid when done.
#   DIR/cert.pem, key.pem, passphrase   code-signing certificate, its key, the key's passphrase
#   DIR/other.pem                       a certificate that signs nothing, to verify against
#   DIR/tsa.pem                         the timestamp authority's certificate
# usage: make_test_signer.sh DIR PYTHON TIMESTAMP_SERVER
set -eu
dir=$(cd "$1" && pwd)
python=$2
timestamp_server=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
cd "$dir"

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
serial = $dir/serial
crypto_device = builtin
signer_cert = $dir/tsa.pem
signer_key = $dir/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
CONFIG

# None of our streams: a caller reading our output would otherwise wait for the server too.
"$python" "$timestamp_server" "$dir/ts.cnf" </dev/null >port 2>timestamp_server.log &
echo $! >timestamp_server.pid
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    [ -s port ] && break
    sleep 0.5
done
[ -s port ] || { cat timestamp_server.log >&2; echo "the timestamp authority did not start" >&2; exit 1; }
echo "http://127.0.0.1:$(cat port)"
