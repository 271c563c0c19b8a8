cmake_policy(VERSION 3.25)
# The transports (SOURCE_DIR/src/valdra/platform/servicemodel/channels)
# report through ITransportEventSink: none of their files includes the log
# facade, which only the service model's default sink names.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/valdra/platform/servicemodel/channels/*.h
     ${SOURCE_DIR}/src/valdra/platform/servicemodel/channels/*.cpp)
set(offending "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+[<\"]valdra/log/")
  if(includes)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(APPEND offending "\n  ${name}: ${includes}")
  endif()
endforeach()
if(offending)
  message(FATAL_ERROR "transport files include the log facade:${offending}")
endif()
list(LENGTH files count)
message(STATUS "${count} transport files, none includes valdra/log/")
