#!/usr/bin/env bash
# Client certificates with curl against fault_service --serve https://...
# --client-ca: with the test client's certificate curl gets the typed fault
# of Get(42); without a certificate, or with one of another CA, or an
# expired one, the handshake fails; the server serves on after each.
#
#   curl_client_certificates.sh CERT_SCRIPT FAULT_SERVICE WORK_DIR
set -euo pipefail
script=$1 service=$2 work=$3
certs="$work/certificates"
mkdir -p "$work"
"$script" "$certs" >/dev/null

. "$(dirname "$0")/serve_fault_service.sh"
start_fault_service "$service" "$work/out" "$work/err" https://127.0.0.1:0/shop \
  --certificate "$certs/server-chain.pem" --private-key "$certs/server.key" --client-ca "$certs/ca.pem"
url=$fault_service_url

body='<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><Get xmlns="http://tempuri.org/"><id>42</id></Get></s:Body></s:Envelope>'
call() {
  curl --silent --show-error --max-time 10 --cacert "$certs/ca.pem" "$@" \
    -H 'Content-Type: text/xml; charset=utf-8' -H 'SOAPAction: "http://tempuri.org/IShopService/Get"' \
    --data "$body" --write-out '\n%{http_code}' "$url"
}
expect_fault() {
  local reply
  reply=$(call --cert "$certs/client.pem" --key "$certs/client.key")
  [ "$(tail -n1 <<<"$reply")" = 500 ] || { echo "no HTTP 500: $reply"; exit 1; }
  grep -q '<Type xmlns="http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF">Shop.NotFoundError</Type>' \
    <<<"$reply" || { echo "no NotFoundFault detail: $reply"; exit 1; }
}
refused() {
  if call "$@" >/dev/null 2>&1; then echo "a call went through with: $*"; exit 1; fi
}

expect_fault
refused
refused --cert "$certs/other-client.pem" --key "$certs/other-client.key"
refused --cert "$certs/expired-client.pem" --key "$certs/expired-client.key"
expect_fault

stop_fault_service
for reason in "peer did not return a certificate" "unable to get local issuer certificate" "certificate has expired"; do
  grep -q "WARN .*$reason" "$work/err" || { echo "no Warn record naming: $reason"; cat "$work/err"; exit 1; }
done
grep -q "Client certificate: CN=operator 7,O=Valdra Test" "$work/err" || { echo "the error record names no client"; exit 1; }
echo "client certificates are checked, and the server served on"
