#!/usr/bin/env bash
# Installs the Debian 12 packages the build, tests and benchmarks need.
# As root it installs what is missing with apt-get; otherwise it lists what
# is missing and stops, so nothing half-works later.
#
# Not installed here: a .NET 10 SDK (`dotnet`, not a Debian package). Where
# one is on PATH, the tests of Microsoft's WCF client (wcf.dotnet_client.*)
# take its System.ServiceModel packages from NuGet; elsewhere they are
# skipped.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config dpkg-dev file
  libgtest-dev libgmock-dev libbenchmark-dev
  liblog4cxx-dev libpugixml-dev libboost-dev libssl-dev openssl curl
  clang-19 libclang-rt-19-dev
  mono-mcs mono-devel libmono-system-runtime-serialization4.0-cil libmono-system-servicemodel4.0a-cil
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them as root:  apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
