# Stands in for the Mono reader test where mcs or mono is missing. On CI
# (CI set) that is a failure: `make test` installs Mono, so it must be there.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "")
  message(FATAL_ERROR "mcs or mono is not installed; run scripts/setup-deps.sh as root.")
endif()
message(STATUS "MONO-MISSING: mcs or mono is not installed, so the .NET reader test is skipped. "
  "scripts/setup-deps.sh installs mono-mcs, mono-devel (svcutil) and the Mono serialization and servicemodel libraries.")
