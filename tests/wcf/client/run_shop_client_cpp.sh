#!/usr/bin/env bash
# The C++ client against the C++ host: starts fault_service --serve on an
# ephemeral loopback port (over HTTPS with throwaway certificates for
# https), runs shop_client for Get(7) and Get(42), checks what it prints and
# its exit codes, then stops the service with SIGTERM.
#
#   run_shop_client_cpp.sh FAULT_SERVICE SHOP_CLIENT CERT_SCRIPT KIND WORK_DIR
#
# KIND: soap11, soap12, binary (.NET Binary XML, SOAP 1.2), https (SOAP 1.1 over TLS, the server's certificate
# verified against the test CA) or https-client-certificate (the service
# requires a client certificate of the test CA); nettcp, nettcps and
# nettcps-client-certificate the same over net.tcp (NetTcpBinding, security
# None or Transport).
set -euo pipefail
service=$1 client=$2 certs=$3 kind=$4 work=$5
dir="$work/$kind"
rm -rf "$dir"
mkdir -p "$dir"
version=soap11
[ "$kind" = soap12 ] && version=soap12
scheme=http
serve=()
call=()
case "$kind" in
  https* | nettcps*)
    scheme=https
    "$certs" "$dir/certs" >/dev/null
    serve=(--certificate "$dir/certs/server-chain.pem" --private-key "$dir/certs/server.key")
    call=(--ca "$dir/certs/ca.pem")
    ;;
esac
if [ "$kind" = https-client-certificate ] || [ "$kind" = nettcps-client-certificate ]; then
  serve+=(--client-ca "$dir/certs/ca.pem")
fi
if [ "$kind" = binary ]; then
  version=soap12
  serve=(--encoding binary)
  call=(--encoding binary)
fi

# net.tcp has one version of its own: --version is for HTTP only.
versions=(--version "$version")
case "$kind" in
  nettcp*)
    scheme=net.tcp
    versions=()
    ;;
esac

. "$(dirname "$0")/../serve_fault_service.sh"
start_fault_service "$service" "$dir/service.out" "$dir/service.err" \
  "$scheme://127.0.0.1:0/shop" "${versions[@]}" "${serve[@]}"
url=$fault_service_url

failed=0
expect() {  # expect EXIT_CODE PATTERN ARGS...
  local code=$1 pattern=$2 status=0
  shift 2
  timeout 60 "$client" "$url" "$@" "${versions[@]}" >"$dir/client.out" 2>&1 || status=$?
  if [ "$status" -ne "$code" ] || ! grep -Eq "$pattern" "$dir/client.out"; then
    echo "FAIL shop_client $* (exit $status, expected $code, /$pattern/):"; cat "$dir/client.out"; failed=1
  else
    echo "ok   shop_client $* (exit $status)"
  fi
}

if [ "$kind" = https-client-certificate ] || [ "$kind" = nettcps-client-certificate ]; then
  # Without a certificate the handshake is refused; with one of the CA the
  # call goes through.
  expect 5 '^error=SecurityNegotiationException: ' 7 "${call[@]}"
  call+=(--certificate "$dir/certs/client.pem" --private-key "$dir/certs/client.key")
fi
expect 0 '^reply=order 7$' 7 "${call[@]}"
expect 3 '^detail\.InnerException\.Type=Shop\.StorageError$' 42 "${call[@]}"
grep -q '^detail\.Type=Shop\.NotFoundError$' "$dir/client.out" || { echo "FAIL no detail.Type"; failed=1; }
grep -q '^detail\.InnerException\.InnerException\.InnerException=null$' "$dir/client.out" \
  || { echo "FAIL the chain is not two deep"; cat "$dir/client.out"; failed=1; }
if [ "$scheme" = https ]; then
  # The system's CA store does not know the test CA.
  expect 5 '^error=SecurityNegotiationException: .*certificate' 7
elif [ "${#serve[@]}" -gt 0 ] && [ "$scheme" = net.tcp ]; then
  expect 5 '^error=SecurityNegotiationException: .*certificate' 7 --tls
  # Without TLS the host refuses the session with its framing fault.
  expect 5 '^error=ProtocolException: .*UpgradeInvalid' 7
fi

stop_fault_service || true
[ "$failed" -eq 0 ] || { echo "--- fault_service's log"; cat "$dir/service.err"; exit 1; }
echo "shop_client passed against fault_service over $kind"
