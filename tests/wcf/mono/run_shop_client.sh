#!/usr/bin/env bash
# One case of the .NET client test: starts fault_service --serve on an
# ephemeral loopback port, runs the Mono WCF client against it, stops the
# service with SIGTERM and checks that it stopped cleanly and wrote one log
# record per call.
#
#   run_shop_client.sh FAULT_SERVICE MONO CLIENT_EXE KIND WORK_DIR [SERVE OPTIONS...]
#
# KIND is soap11, soap12, binary (SERVE OPTIONS: --encoding binary), nettcp
# (a net.tcp:// address, NetTcpBinding without security) or https; for https
# the environment variable CA_THUMBPRINT names the CA the client trusts.
set -euo pipefail
service=$1 mono=$2 client=$3 kind=$4 work=$5
shift 5
mkdir -p "$work"
version=soap11
[ "$kind" = soap12 ] && version=soap12
[ "$kind" = binary ] && version=soap12
scheme=http
[ "$kind" = https ] && scheme=https
[ "$kind" = nettcp ] && scheme=net.tcp
out="$work/$kind.out"
err="$work/$kind.err"

. "$(dirname "$0")/../serve_fault_service.sh"
start_fault_service "$service" "$out" "$err" "$scheme://127.0.0.1:0/shop" --version "$version" "$@"
url=$fault_service_url
echo "fault_service listens on $url"

status=0
timeout 120 "$mono" "$client" "$kind" "$url" ${CA_THUMBPRINT:-} || status=$?

stopped=0
stop_fault_service || stopped=$?
echo "--- fault_service's log"; cat "$err"
[ "$status" -eq 0 ] || { echo "the .NET client failed ($status)"; exit 1; }
[ "$stopped" -eq 0 ] || { echo "fault_service did not stop cleanly on SIGTERM ($stopped)"; exit 1; }
grep -q "^stopping on SIGTERM" "$out" || { echo "fault_service did not report the signal"; exit 1; }

# Three calls: Get(7) and Place answered, Get(42) logged by the error handler.
answered=$(grep -c '^INFO  Shop.ShopService - ' "$err" || true)
faults=$(grep -c '^ERROR ' "$err" || true)
if [ "$answered" -ne 2 ] || [ "$faults" -ne 1 ]; then
  echo "expected 2 records of answered calls and 1 of the fault, got $answered and $faults"; exit 1
fi
echo "the .NET client passed over $kind"
