# The other direction of the Mono reader test: Mono writes the reply of
# Place as a .NET service does (collections, an enum, a derived and a null
# line) and prints the order's fields; the C++ client side of the operation
# formatter reads the message and prints what it found; both listings must
# match line for line.
#
# KIND telemetry does the same for the reply of Record (DateTime,
# TimeSpan, Guid, byte[], dictionaries, a known type).
#
# Variables: WRITER, MONO, READER, VERSION (soap11, soap12), KIND (order,
# the default, or telemetry), WORK_DIR.
if(NOT KIND)
  set(KIND order)
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
set(xml ${WORK_DIR}/${VERSION}-mono-${KIND}.xml)
set(expected ${WORK_DIR}/${VERSION}-mono-${KIND}.expected)
set(actual ${WORK_DIR}/${VERSION}-mono-${KIND}.actual)

execute_process(COMMAND ${MONO} ${READER} ${VERSION} write-${KIND} ${xml}
  RESULT_VARIABLE rc OUTPUT_VARIABLE want ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The Mono writer failed (${rc}):\n${err}")
endif()
file(WRITE ${expected} "${want}")

execute_process(COMMAND ${WRITER} read-${KIND} ${xml} ${actual} RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ ${xml} message)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The C++ side refused Mono's message (${rc}): ${err}\nMessage:\n${message}")
endif()
file(READ ${actual} out)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "The C++ side read other fields than Mono wrote.\n"
    "Written (${expected}):\n${want}\nRead (${actual}):\n${out}\nMessage:\n${message}")
endif()
message(STATUS "Read from Mono (${VERSION}):\n${out}")
