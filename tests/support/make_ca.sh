#!/bin/sh
# Makes a test certificate authority, a server certificate for 127.0.0.1
# signed by it, and a second authority that signed nothing we trust.
# Idempotent.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
[ -f .done ] && exit 0
ossl() { openssl "$@" 2>/dev/null; }
ossl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Orvane Test CA" \
    -keyout ca.key -out ca.pem
ossl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Untrusted CA" \
    -keyout other-ca.key -out other-ca.pem
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
ossl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr
ossl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
    -extfile server.ext -out server.pem
ossl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout rogue.key -out rogue.csr
ossl x509 -req -in rogue.csr -CA other-ca.pem -CAkey other-ca.key -CAcreateserial -days 3650 \
    -extfile server.ext -out rogue.pem
touch .done
