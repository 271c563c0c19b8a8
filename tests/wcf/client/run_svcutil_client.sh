#!/usr/bin/env bash
# The svcutil road end to end: starts fault_service --serve on an ephemeral
# loopback port, has Mono's svcutil generate a C# client from the WSDL it
# serves (GET <address>?wsdl), compiles that with SvcutilShopClient.cs and
# runs it against the service, then stops the service with SIGTERM.
#
#   run_svcutil_client.sh FAULT_SERVICE SVCUTIL MCS MONO VERSION WORK_DIR CS_FILES...
#
# CS_FILES: compiled with the generated code (SvcutilShopClient.cs and the
# detail classes of ShopFaults.cs).
set -euo pipefail
service=$1 svcutil=$2 mcs=$3 mono=$4 version=$5 work=$6
shift 6
dir="$work/$version"
rm -rf "$dir"
mkdir -p "$dir"

. "$(dirname "$0")/../serve_fault_service.sh"
start_fault_service "$service" "$dir/service.out" "$dir/service.err" "http://127.0.0.1:0/shop" --version "$version"
url=$fault_service_url

# svcutil fetches the document from the service itself.
(cd "$dir" && timeout 120 "$svcutil" --noConfig --noLogo -o:"$dir/generated.cs" "$url?wsdl") \
  || { echo "svcutil refused the served WSDL:"; curl -sS --max-time 10 "$url?wsdl" || true; exit 1; }
"$mcs" -nologo -r:System.ServiceModel -r:System.Runtime.Serialization -out:"$dir/client.exe" \
  "$dir/generated.cs" "$@" || { echo "the generated client does not compile:"; cat "$dir/generated.cs"; exit 1; }

status=0
timeout 120 "$mono" "$dir/client.exe" "$version" "$url" || status=$?
stop_fault_service || true
[ "$status" -eq 0 ] || { echo "the generated client failed ($status)"; cat "$dir/service.err"; exit 1; }
echo "the svcutil-generated client passed over $version"
