# Stands in for a .NET client test where no .NET 10 SDK is on PATH: the
# test is skipped, with the reason. scripts/setup-deps.sh installs no .NET.
message(STATUS "DOTNET-MISSING: no .NET 10 SDK (dotnet) on PATH, so Microsoft's WCF client is not tested; "
  "with one installed, a fresh configure runs these tests (the packages come from NuGet).")
