#!/bin/sh
# A throwaway code-signing certificate for the installer tests, made at
# build time in the build tree and never kept anywhere else: a test root
# authority (ca.pem, ca.der, to be trusted in the tests' Wine prefix), its
# revocation list (ca.crl, named by the certificate as CRL_URL), and the
# publisher's certificate with its key as PKCS#12 (signer.p12) whose random
# password is in signer.pass.
# Usage: make_signing_cert.sh OUT_DIR CRL_URL
set -eu
out=$1 crl_url=$2
rm -rf "$out"
mkdir -p "$out"
cd "$out"
cat > openssl.cnf <<CNF
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[leaf_ext]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
crlDistributionPoints = URI:$crl_url
[ca]
default_ca = test_ca
[test_ca]
database = index.txt
crlnumber = crlnumber
default_md = sha256
default_crl_days = 3650
CNF
: > index.txt
echo 01 > crlnumber
quiet() { "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; "$@"; exit 1; }; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
    -subj "/C=ES/O=Orvane Pruebas/CN=Orvane Installer Test Root" -config openssl.cnf -extensions ca_ext
quiet openssl x509 -in ca.pem -outform DER -out ca.der
quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
    -subj "/C=ES/L=Madrid/O=Orvane Media/CN=Orvane Media"
quiet openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key \
    -set_serial "0x$(openssl rand -hex 8)" -days 3650 -extfile openssl.cnf -extensions leaf_ext \
    -out signer.pem
openssl rand -hex 16 > signer.pass
quiet openssl pkcs12 -export -in signer.pem -inkey signer.key -certfile ca.pem \
    -passout file:signer.pass -out signer.p12
quiet openssl ca -config openssl.cnf -gencrl -keyfile ca.key -cert ca.pem -out ca.crl.pem
quiet openssl crl -in ca.crl.pem -outform DER -out ca.crl
rm -f ca.key signer.key signer.csr
