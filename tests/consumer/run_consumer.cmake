# Installs the freshly built library into a private prefix, then configures,
# builds and runs a small project that finds it with find_package.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT last_output MATCHES "01 03 00 00 00 01 84 0A" OR NOT last_output MATCHES "01-03-00-00-00-01-84-0A")
  message(FATAL_ERROR "consumer printed an unexpected frame: ${last_output}")
endif()
# The application's own raising site, relative to its source folder.
if(NOT last_output MATCHES "   at Shop\\.ShopService::Get\\(int\\) in src/main\\.cpp:line [0-9]+\n")
  message(FATAL_ERROR "consumer's stack trace does not name src/main.cpp: ${last_output}")
endif()
string(FIND "${last_output}" "${SOURCE_DIR}" machine_path)
if(NOT machine_path EQUAL -1)
  message(FATAL_ERROR "consumer output names the build machine's folders: ${last_output}")
endif()
message(STATUS "consumer output: ${last_output}")
