cmake_policy(VERSION 3.25)
# Builds TARGET in BUILD_DIR and passes only when the build fails because
# the header EXPECTED is not found; a build that succeeds, or fails for
# another reason, fails the test.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, though it includes a layer it does not link")
endif()
string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${EXPECTED}")
if(NOT "${out}${err}" MATCHES "${pattern}: No such file or directory|'${pattern}' file not found")
  message(FATAL_ERROR "${TARGET} failed for another reason than the missing ${EXPECTED}:\n${out}\n${err}")
endif()
message(STATUS "${TARGET} does not compile: ${EXPECTED} is not visible to it")
