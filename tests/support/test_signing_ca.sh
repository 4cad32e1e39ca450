# A throwaway code-signing authority for the Windows tests, sourced (not run)
# by the scripts that make their signed fixtures:
#   . test_signing_ca.sh; make_test_ca OUT_DIR CRL_URL "ROOT NAME"
#   test_leaf NAME "/C=ES/.../CN=..."     (NAME.pem, NAME.key)
#   finish_test_ca                        (ca.crl; removes every key)
# It works in OUT_DIR, which it empties first: the root (ca.pem, ca.der, to
# be trusted by the tests), and its revocation list (ca.crl), which each leaf
# certificate names as CRL_URL.

quiet() { "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; "$@"; exit 1; }; }

make_test_ca() {
    rm -rf "$1"
    mkdir -p "$1"
    cd "$1"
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
crlDistributionPoints = URI:$2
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
    quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
        -subj "/C=ES/O=Orvane Pruebas/CN=$3" -config openssl.cnf -extensions ca_ext
    quiet openssl x509 -in ca.pem -outform DER -out ca.der
}

test_leaf() {
    quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2"
    quiet openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key \
        -set_serial "0x$(openssl rand -hex 8)" -days 3650 -extfile openssl.cnf -extensions leaf_ext \
        -out "$1.pem"
}

finish_test_ca() {
    quiet openssl ca -config openssl.cnf -gencrl -keyfile ca.key -cert ca.pem -out ca.crl.pem
    quiet openssl crl -in ca.crl.pem -outform DER -out ca.crl
    rm -f ./*.key ./*.csr
}
