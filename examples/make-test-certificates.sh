#!/usr/bin/env bash
# Makes throwaway certificates for trying HTTPS with fault_service and
# shop_client, and for the HTTPS tests (which run it at test time):
#
#   examples/make-test-certificates.sh DIR
#
# In DIR (created; existing files are replaced):
#   ca.pem, ca.key              a test certificate authority
#   server.pem, server.key      the server, for 127.0.0.1, ::1 and localhost
#   server-chain.pem            server.pem followed by ca.pem
#   other-name-server-chain.pem, other-name-server.key
#                               a server of ca.pem for another name only
#                               (other.example), followed by ca.pem
#   client.pem, client.key      a client, "CN=operator 7,O=Valdra Test"
#   other-ca.pem, other-client.pem, other-client.key
#                               a client of another authority
#   expired-client.pem, expired-client.key
#                               a client of ca.pem whose certificate expired
#   ca.sha1                     the SHA-1 thumbprint of ca.pem (hex, no colons)
#
# RSA 2048 keys without pass phrase, valid for 2 days: for tests and trials
# only. Nothing made here may be committed or deployed.
set -euo pipefail
dir=${1:?usage: make-test-certificates.sh DIR}
mkdir -p "$dir"
cd "$dir"
umask 077

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }

# The authorities.
key ca.key
openssl req -x509 -new -key ca.key -out ca.pem -days 2 -subj "/CN=Valdra Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
key other-ca.key
openssl req -x509 -new -key other-ca.key -out other-ca.pem -days 2 -subj "/CN=Valdra Other CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

# sign NAME SUBJECT EXTENSIONS CA [openssl x509 options...]
sign() {
  local name=$1 subject=$2 extensions=$3 ca=$4
  shift 4
  key "$name.key"
  openssl req -new -key "$name.key" -out "$name.csr" -subj "$subject"
  printf '%s\n' "$extensions" > "$name.ext"
  openssl x509 -req -in "$name.csr" -CA "$ca.pem" -CAkey "$ca.key" -CAcreateserial -out "$name.pem" \
    -extfile "$name.ext" "$@" 2>/dev/null
  rm -f "$name.csr" "$name.ext"
}

sign server "/CN=127.0.0.1" \
  "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost
extendedKeyUsage=serverAuth
keyUsage=critical,digitalSignature,keyEncipherment" ca -days 2
cat server.pem ca.pem > server-chain.pem
sign other-name-server "/CN=other.example" "subjectAltName=DNS:other.example
extendedKeyUsage=serverAuth
keyUsage=critical,digitalSignature,keyEncipherment" ca -days 2
cat other-name-server.pem ca.pem > other-name-server-chain.pem
rm -f other-name-server.pem
sign client "/O=Valdra Test/CN=operator 7" "extendedKeyUsage=clientAuth
keyUsage=critical,digitalSignature" ca -days 2
sign other-client "/O=Valdra Test/CN=stranger" "extendedKeyUsage=clientAuth" other-ca -days 2

# An expired certificate needs dates in the past: `openssl ca` sets them.
mkdir -p expired-ca
: > expired-ca/index.txt
cat > expired-ca/ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = expired-ca/index.txt
new_certs_dir = expired-ca
serial = expired-ca/serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
x509_extensions = client
[anything]
commonName = supplied
organizationName = optional
[client]
extendedKeyUsage = clientAuth
CNF
echo 1000 > expired-ca/serial
key expired-client.key
openssl req -new -key expired-client.key -out expired-client.csr -subj "/O=Valdra Test/CN=expired operator"
openssl ca -batch -config expired-ca/ca.cnf -cert ca.pem -keyfile ca.key -in expired-client.csr \
  -out expired-client.pem -startdate 20200101000000Z -enddate 20200102000000Z -notext 2>/dev/null
rm -rf expired-ca expired-client.csr

openssl x509 -in ca.pem -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' > ca.sha1
chmod 644 ./*.pem ca.sha1
