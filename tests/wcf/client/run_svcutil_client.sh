#!/usr/bin/env bash
# The svcutil road end to end: starts fault_service --serve on an ephemeral
# loopback port, fetches its WSDL (GET <address>?wsdl), has Mono's svcutil
# generate a C# client from it, compiles that with SvcutilShopClient.cs and
# runs it against the service, then stops the service with SIGTERM.
#
#   run_svcutil_client.sh FAULT_SERVICE SVCUTIL MCS MONO CHECK_CS VERSION WORK_DIR
set -euo pipefail
service=$1 svcutil=$2 mcs=$3 mono=$4 check=$5 version=$6 work=$7
dir="$work/$version"
rm -rf "$dir"
mkdir -p "$dir"

"$service" --serve "http://127.0.0.1:0/shop" --version "$version" >"$dir/service.out" 2>"$dir/service.err" &
pid=$!
trap 'kill -KILL $pid 2>/dev/null || true' EXIT

url=""
for _ in $(seq 1 200); do
  url=$(sed -n 's/^listening on //p' "$dir/service.out")
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "fault_service exited:"; cat "$dir/service.err"; exit 1; }
  sleep 0.05
done
[ -n "$url" ] || { echo "fault_service did not listen within 10 s"; exit 1; }

curl -sS --max-time 30 -o "$dir/service.wsdl" "$url?wsdl"
# Mono's svcutil reads WSDL through a URL; a file URL of what the service
# served keeps it on this machine.
(cd "$dir" && timeout 120 "$svcutil" --noConfig --noLogo -o:"$dir/generated.cs" "file://$dir/service.wsdl") \
  || { echo "svcutil refused the served WSDL:"; cat "$dir/service.wsdl"; exit 1; }
"$mcs" -nologo -r:System.ServiceModel -r:System.Runtime.Serialization -out:"$dir/client.exe" \
  "$dir/generated.cs" "$check" || { echo "the generated client does not compile"; exit 1; }

status=0
timeout 120 "$mono" "$dir/client.exe" "$version" "$url" || status=$?
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
[ "$status" -eq 0 ] || { echo "the generated client failed ($status)"; cat "$dir/service.err"; exit 1; }
echo "the svcutil-generated client passed over $version"
