# The other direction of the Mono reader test: Mono writes the reply of
# Place as a .NET service does (collections, an enum, a derived and a null
# line) and prints the order's fields; the C++ client side of the operation
# formatter reads the message and prints what it found; both listings must
# match line for line.
#
# Variables: WRITER, MONO, READER, VERSION (soap11, soap12), WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
set(xml ${WORK_DIR}/${VERSION}-mono-order.xml)
set(expected ${WORK_DIR}/${VERSION}-mono-order.expected)
set(actual ${WORK_DIR}/${VERSION}-mono-order.actual)

execute_process(COMMAND ${MONO} ${READER} ${VERSION} write-order ${xml}
  RESULT_VARIABLE rc OUTPUT_VARIABLE want ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The Mono writer failed (${rc}):\n${err}")
endif()
file(WRITE ${expected} "${want}")

execute_process(COMMAND ${WRITER} read-order ${xml} ${actual} RESULT_VARIABLE rc ERROR_VARIABLE err)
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
