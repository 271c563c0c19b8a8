# One case of the Mono reader test: the C++ writer writes a fault message and
# the fields it put in; the Mono reader reads the message and prints the
# fields it found; both listings must match line for line.
#
# Variables: WRITER, MONO, READER, CASE (soap11-notfound, ...), WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
set(xml ${WORK_DIR}/${CASE}.xml)
set(expected ${WORK_DIR}/${CASE}.expected)
set(actual ${WORK_DIR}/${CASE}.actual)

execute_process(COMMAND ${WRITER} ${CASE} ${xml} ${expected} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "valdra_fault_writer failed (${rc}): ${err}")
endif()

string(REPLACE "-" ";" parts ${CASE})
list(GET parts 0 version)
list(GET parts 1 kind)
execute_process(COMMAND ${MONO} ${READER} ${version} ${kind} ${xml}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${actual} "${out}")
file(READ ${xml} message)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The Mono reader refused the message (${rc}):\n${err}\nMessage:\n${message}")
endif()

file(READ ${expected} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "The Mono reader found other fields than the C++ side put in.\n"
    "Put in (${expected}):\n${want}\nRead (${actual}):\n${out}\nMessage:\n${message}")
endif()
message(STATUS "Mono read ${CASE}:\n${out}")
