#!/usr/bin/env bash
# The .NET duplex case: Microsoft's duplex client (DotnetShopClient.dll
# duplex, see Duplex.cs) against the C++ plant service
# (plant_service --serve) on an ephemeral loopback net.tcp port, stopped
# with SIGTERM afterwards (also when a check fails). Besides the client's
# checks, the service must have logged the typed fault it caught from the
# .NET callback, with the detail's fields.
#
#   run_dotnet_duplex.sh PLANT_SERVICE DOTNET CLIENT_DLL WORK_DIR
set -euo pipefail
service=$1 dotnet=$2 client=$3 work=$4
dir="$work/duplex"
rm -rf "$dir"
mkdir -p "$dir"
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

. "$(dirname "$0")/../serve_fault_service.sh"

start_fault_service "$service" "$dir/service.out" "$dir/service.err" net.tcp://127.0.0.1:0/plant
echo "plant_service listens on $fault_service_url"
failed=0
timeout 120 "$dotnet" "$client" duplex "$fault_service_url" || failed=1
stopped=0
stop_fault_service || stopped=$?
if [ "$stopped" -ne 0 ]; then echo "FAIL plant_service did not stop cleanly ($stopped)"; failed=1; fi

# One record of the caught fault, with the fields the .NET callback set.
caught=$(grep -c "could not take the alarm (FaultException<PumpFault>: pump P-9 refused): Pump=P-9 Type=DotnetSubscriber.PumpJammed Message=Pump P-9 is jammed" "$dir/service.err" "$dir/service.out" | awk -F: '{ n += $NF } END { print n }')
if [ "$caught" -eq 1 ]; then
  echo "ok   the service logged the typed fault of the .NET callback once"
else
  echo "FAIL the service logged the typed fault of the .NET callback $caught times:"
  cat "$dir/service.err" "$dir/service.out"
  failed=1
fi
exit "$failed"
