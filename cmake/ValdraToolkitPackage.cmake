# `cpack -G DEB` in a build folder: one Debian package with the library, its
# headers, the CMake and pkg-config files, valdra-frame, valdra-tour and
# fault_service. Build with -DBUILD_SHARED_LIBS=ON for the package that C++
# users install (the programs then share the library).
#
# The run-time dependencies are read off the ELF files by dpkg-shlibdeps
# (liblog4cxx15, libpugixml1v5, libstdc++6, libc6 today), so a library the
# toolkit links later is listed without editing this file.
# VALDRA_DEB_DEPENDS adds packages that no ELF file names.
set(VALDRA_DEB_DEPENDS "" CACHE STRING "Debian packages the package depends on beyond what dpkg-shlibdeps finds")

set(CPACK_PACKAGE_NAME "valdra-toolkit")
set(CPACK_PACKAGE_VENDOR "Valdra")
set(CPACK_PACKAGE_CONTACT "Valdra toolkit maintainers <toolkit@valdra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Valdra.Common.Toolkit C++20 class library, headers and tools")
set(CPACK_PACKAGE_DESCRIPTION
  "Byte-array helpers and frame checks, a logging facade over Apache log4cxx, small system helpers, typed WCF-style fault handling that .NET peers read, and an object-graph assertion for tests; with the valdra-frame tool, the valdra-tour walk-through and the fault_service example.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
if(VALDRA_DEB_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VALDRA_DEB_DEPENDS}")
endif()
include(CPack)
