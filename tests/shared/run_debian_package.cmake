# Builds the Debian package with cpack, checks its contents and dependencies,
# unpacks it into a throwaway root with `dpkg -x` and runs valdra-frame from
# there against the library in that root.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    WORKING_DIRECTORY ${WORK_DIR})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/out)
file(GLOB debs ${WORK_DIR}/out/*.deb)
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
  message(FATAL_ERROR "expected one .deb, found: ${debs}")
endif()

run(dpkg-deb -f ${debs} Package Version Depends)
message(STATUS "package:\n${last_output}")
foreach(dependency liblog4cxx libpugixml libstdc\\+\\+6 libc6)
  if(NOT last_output MATCHES "Depends:.*${dependency}")
    message(FATAL_ERROR "the package does not depend on ${dependency}: ${last_output}")
  endif()
endforeach()

run(dpkg-deb -c ${debs})
foreach(file
    "usr/bin/valdra-frame" "usr/bin/valdra-tour" "usr/bin/fault_service" "usr/bin/fault_service.config"
    "usr/include/valdra/bytedomain/FrameCheckHelper.h" "usr/include/valdra/ToolkitExport.h"
    "/libvaldra-toolkit-core.so.0" "/libvaldra-toolkit-bytedomain.so.0" "/libvaldra-toolkit-servicemodel.so.0"
    "/cmake/ValdraToolkit/ValdraToolkitConfig.cmake" "/pkgconfig/valdra-toolkit.pc"
    "/pkgconfig/valdra-toolkit-bytedomain.pc")
  string(FIND "${last_output}" "${file}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${file}:\n${last_output}")
  endif()
endforeach()

set(root ${WORK_DIR}/root)
run(dpkg -x ${debs} ${root})
file(GLOB_RECURSE libraries ${root}/usr/lib/*/libvaldra-toolkit-core.so.0 ${root}/usr/lib/libvaldra-toolkit-core.so.0)
list(GET libraries 0 library)
get_filename_component(library_dir ${library} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${library_dir})

# The program takes the libraries from the throwaway root, and of them only
# the byte domain and the core it stands on.
run(ldd ${root}/usr/bin/valdra-frame)
foreach(component core bytedomain)
  if(NOT last_output MATCHES "libvaldra-toolkit-${component}\\.so\\.0 => ${library_dir}/libvaldra-toolkit-${component}\\.so\\.0")
    message(FATAL_ERROR "valdra-frame does not use the packaged ${component} library:\n${last_output}")
  endif()
endforeach()
if(last_output MATCHES "libvaldra-toolkit-servicemodel|libssl|libpugixml|liblog4cxx")
  message(FATAL_ERROR "valdra-frame links more than the byte domain:\n${last_output}")
endif()
run(${root}/usr/bin/valdra-frame assemble modbus 01 03 00 00 00 01)
if(NOT last_output STREQUAL "01 03 00 00 00 01 84 0A\n")
  message(FATAL_ERROR "valdra-frame from the package printed: ${last_output}")
endif()
run(${root}/usr/bin/fault_service --version soap12)
if(NOT last_output MATCHES "<NotFoundFault ")
  message(FATAL_ERROR "fault_service from the package printed: ${last_output}")
endif()
message(STATUS "valdra-frame and fault_service ran from the unpacked package")
