# One case of the binary XML interop test with Mono. Each side lists the
# infoset it reads; the listings must match line for line.
#
#   DIRECTION  mono-reads   the library writes a document in binary, Mono reads it;
#              mono-writes  Mono writes a document in binary, the library reads it;
#              typed        Mono writes typed values and arrays, the library reads them.
#   CASE       a sample of valdra_binary_peer (typed, names, envelope, long) or a
#              case of valdra_fault_writer (soap12-notfound, ...).
# Variables: PEER, FAULT_WRITER, MONO, MONO_PEER, DIRECTION, CASE, WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
set(base ${WORK_DIR}/${DIRECTION}-${CASE})
# A dictionary file of its own: the cases run at once.
set(dictionary ${base}.dictionary)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

run(${PEER} dictionary ${dictionary})
if(NOT DIRECTION STREQUAL "typed")
  if(CASE MATCHES "^soap")
    run(${FAULT_WRITER} ${CASE} ${base}.xml ${base}.fields)
  else()
    run(${PEER} sample ${CASE} ${base}.xml)
  endif()
  run(${PEER} list-text ${base}.xml ${base}.expected)
endif()

if(DIRECTION STREQUAL "mono-reads")
  run(${PEER} write ${base}.xml ${base}.bin)
  run(${MONO} ${MONO_PEER} list ${dictionary} ${base}.bin ${base}.actual)
elseif(DIRECTION STREQUAL "mono-writes")
  run(${MONO} ${MONO_PEER} write ${dictionary} ${base}.xml ${base}.bin)
  run(${PEER} list-binary ${base}.bin ${base}.actual)
else()
  run(${MONO} ${MONO_PEER} typed ${dictionary} ${base}.bin ${base}.expected)
  run(${PEER} list-binary ${base}.bin ${base}.actual)
endif()

file(READ ${base}.expected want)
file(READ ${base}.actual got)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "The two readers see different documents.\nExpected (${base}.expected):\n${want}\n"
    "Read (${base}.actual):\n${got}")
endif()
message(STATUS "${DIRECTION} ${CASE}: the same ${base}.expected")
