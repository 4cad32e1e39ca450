#!/bin/sh
# A throwaway code-signing certificate for the installer tests, made at
# build time in the build tree and never kept anywhere else: a test root
# authority (ca.pem, ca.der, to be trusted in the tests' Wine prefix), its
# revocation list (ca.crl, named by the certificate as CRL_URL), and the
# publisher's certificate with its key as PKCS#12 (signer.p12) whose random
# password is in signer.pass.
# Usage: make_signing_cert.sh OUT_DIR CRL_URL
set -eu
. "$(cd "$(dirname "$0")/../support" && pwd)/test_signing_ca.sh"
make_test_ca "$1" "$2" "Orvane Installer Test Root"
test_leaf signer "/C=ES/L=Madrid/O=Orvane Media/CN=Orvane Media"
openssl rand -hex 16 > signer.pass
quiet openssl pkcs12 -export -in signer.pem -inkey signer.key -certfile ca.pem \
    -passout file:signer.pass -out signer.p12
finish_test_ca
