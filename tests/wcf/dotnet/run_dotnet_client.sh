#!/usr/bin/env bash
# One case of the .NET client test: Microsoft's WCF client
# (DotnetShopClient.dll) against fault_service --serve on an ephemeral
# loopback port, which is stopped with SIGTERM afterwards (also when a check
# fails).
#
#   run_dotnet_client.sh FAULT_SERVICE DOTNET CLIENT_DLL CERT_SCRIPT KIND WORK_DIR
#
# KIND:
#   soap11, soap12   BasicHttpBinding / the SOAP 1.2 + WS-Addressing custom
#                    binding: Get(7), the typed fault of Get(42), Place, and
#                    the 1,000-link fault of Get(-1000) cut to its first 122
#                    records (WCFExceptionFaultBase::DefaultMaxInnerRecords)
#   binary           .NET Binary XML over HTTP (fault_service --encoding
#                    binary): the same calls through the custom binding of
#                    BinaryMessageEncodingBindingElement and through
#                    NetHttpBinding
#   https            BasicHttpsBinding trusting the test CA only: the same
#                    calls; a server certificate of another CA, or of the
#                    test CA for another name, is refused
#   https-client-certificate
#                    the service requires a client certificate of the test
#                    CA: refused without one, the same calls with one
#   nettcp           NetTcpBinding without security (fault_service --serve
#                    net.tcp://...): Get(7), the typed fault of Get(42),
#                    Place, and the 122-record fault of Get(-1000)
#   nettcp-tls       NetTcpBinding with transport security (the TLS
#                    upgrade, no client credential) trusting the test CA
#                    only: another CA's certificate is refused, then the
#                    same calls
#   nettcp-tls-client-certificate
#                    the same, the service requiring a client certificate
#                    of the test CA: refused without one (client credential
#                    None), the same calls with one (Certificate), whose
#                    subject the fault's log record names
#   depth-soap11, depth-soap12
#                    the depth the client reads at its default MaxDepth
#                    (128): the default fault (122 records) with one level
#                    less quota is refused; a service that keeps 123 records
#                    (--max-inner-records) is refused at the default and
#                    read at MaxDepth 129; MaxDepth set to 32 reads 26
#                    records, not 27, while raising MaxStringContentLength
#                    alone leaves the 128 levels
set -euo pipefail
service=$1 dotnet=$2 client=$3 certs=$4 kind=$5 work=$6
dir="$work/$kind"
rm -rf "$dir"
mkdir -p "$dir"
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

. "$(dirname "$0")/../serve_fault_service.sh"

failed=0
# serve SERVE_ARGUMENTS...: a fresh fault_service for the calls that follow.
serve() {
  [ -z "${fault_service_pid:-}" ] || stop
  start_fault_service "$service" "$dir/service.out" "$dir/service.err" "$@"
  url=$fault_service_url
  echo "fault_service $* listens on $url"
}
stop() {
  local stopped=0
  stop_fault_service || stopped=$?
  fault_service_pid=""
  if [ "$stopped" -ne 0 ]; then echo "FAIL fault_service did not stop cleanly ($stopped)"; failed=1; fi
}
# call BINDING ARGUMENTS...: one run of the client; its checks print ok/FAIL.
call() {
  local binding=$1 status=0
  shift
  echo "--- DotnetShopClient $binding URL $*"
  timeout 120 "$dotnet" "$client" "$binding" "$url" "$@" || status=$?
  if [ "$status" -ne 0 ]; then echo "FAIL the .NET client exited with $status"; failed=1; fi
}

case "$kind" in
  soap11 | soap12)
    binding=basic
    [ "$kind" = soap12 ] && binding=soap12
    serve http://127.0.0.1:0/shop --version "$kind"
    call "$binding" get fault place deep=122
    ;;
  binary)
    serve http://127.0.0.1:0/shop --encoding binary
    call binary get fault place deep=122
    call nethttp get fault place deep=122
    ;;
  https | https-client-certificate)
    "$certs" "$dir/certs" >/dev/null
    tls=(--certificate "$dir/certs/server-chain.pem" --private-key "$dir/certs/server.key")
    if [ "$kind" = https ]; then
      # The client checks the certificate: another CA's, or the test CA's
      # for another name, is refused.
      serve https://127.0.0.1:0/shop --version soap11 --certificate "$dir/certs/other-name-server-chain.pem" \
        --private-key "$dir/certs/other-name-server.key"
      call https --ca "$dir/certs/ca.pem" refused
      serve https://127.0.0.1:0/shop --version soap11 "${tls[@]}"
      call https --ca "$dir/certs/other-ca.pem" refused
      call https --ca "$dir/certs/ca.pem" get fault place deep=122
    else
      serve https://127.0.0.1:0/shop --version soap11 "${tls[@]}" --client-ca "$dir/certs/ca.pem"
      call https --ca "$dir/certs/ca.pem" refused
      grep -q "WARN .*TLS handshake failed: peer did not return a certificate" "$dir/service.err" \
        || { echo "FAIL the service did not refuse the client for want of a certificate"; failed=1; }
      call https --ca "$dir/certs/ca.pem" --certificate "$dir/certs/client.pem" --key "$dir/certs/client.key" \
        get fault place deep=122
      grep -q "Client certificate: CN=operator 7,O=Valdra Test" "$dir/service.err" \
        || { echo "FAIL the fault's log record names no client certificate"; failed=1; }
    fi
    ;;
  nettcp)
    serve net.tcp://127.0.0.1:0/shop
    call nettcp get fault place deep=122
    ;;
  nettcp-tls)
    "$certs" "$dir/certs" >/dev/null
    serve net.tcp://127.0.0.1:0/shop --certificate "$dir/certs/server-chain.pem" --private-key "$dir/certs/server.key"
    call nettcp-tls --ca "$dir/certs/other-ca.pem" refused
    call nettcp-tls --ca "$dir/certs/ca.pem" get fault place deep=122
    ;;
  nettcp-tls-client-certificate)
    "$certs" "$dir/certs" >/dev/null
    serve net.tcp://127.0.0.1:0/shop --certificate "$dir/certs/server-chain.pem" --private-key "$dir/certs/server.key" \
      --client-ca "$dir/certs/ca.pem"
    call nettcp-tls --ca "$dir/certs/ca.pem" refused
    grep -q "TLS handshake failed: peer did not return a certificate" "$dir/service.err" \
      || { echo "FAIL the service did not refuse the client for want of a certificate"; failed=1; }
    call nettcp-tls --ca "$dir/certs/ca.pem" --certificate "$dir/certs/client.pem" --key "$dir/certs/client.key" \
      get fault place deep=122
    grep -q "Client certificate: CN=operator 7,O=Valdra Test" "$dir/service.err" \
      || { echo "FAIL the fault's log record names no client certificate"; failed=1; }
    ;;
  depth-soap11 | depth-soap12)
    version=${kind#depth-}
    binding=basic
    [ "$version" = soap12 ] && binding=soap12
    serve http://127.0.0.1:0/shop --version "$version"
    call "$binding" --max-depth 127 too-deep get
    # Another quota raised leaves MaxDepth unset: still 128 levels.
    call "$binding" --max-string-content-length 1048576 deep=122
    serve http://127.0.0.1:0/shop --version "$version" --max-inner-records 123
    call "$binding" too-deep get
    call "$binding" --max-depth 129 deep=123
    # Set to 32 (the value ReaderQuotas.MaxDepth shows while unset), the
    # quota holds: 26 records.
    serve http://127.0.0.1:0/shop --version "$version" --max-inner-records 27
    call "$binding" --max-depth 32 too-deep
    call "$binding" --max-depth 33 deep=27
    ;;
  *)
    echo "unknown kind $kind"; exit 2 ;;
esac
stop
# .NET closes idle TLS connections without close_notify: no warning.
if grep -q "stream truncated" "$dir/service.err"; then
  echo "FAIL the service warned of a truncated stream"; failed=1
fi

if [ "$failed" -ne 0 ]; then
  # The records of the deep faults hold 1,000 links each: their heads only.
  echo "--- fault_service's log"; grep -v '^ ---> \|^   at ' "$dir/service.err" | head -n 100
  exit 1
fi
echo "Microsoft's WCF client passed over $kind"
