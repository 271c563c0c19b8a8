#!/usr/bin/env bash
# The .NET client over HTTPS: makes throwaway certificates, serves
# fault_service over https:// with them and runs the Mono client with
# BasicHttpBinding(BasicHttpSecurityMode.Transport), trusting the test CA by
# its thumbprint.
#
#   run_https_client.sh CERT_SCRIPT FAULT_SERVICE MONO CLIENT_EXE WORK_DIR
set -euo pipefail
script=$1 service=$2 mono=$3 client=$4 work=$5
certs="$work/certificates"
"$script" "$certs" >/dev/null
CA_THUMBPRINT=$(cat "$certs/ca.sha1") exec "$(dirname "$0")/run_shop_client.sh" "$service" "$mono" "$client" https \
  "$work" --certificate "$certs/server-chain.pem" --private-key "$certs/server.key"
