# Installs the public headers of src/valdra and, of the internal/ headers,
# only those a public header includes (directly or through other internal
# headers), so that the installed tree holds nothing a consumer cannot reach.
# Run at install time: VALDRA_HEADER_SOURCE is the source folder that holds
# valdra/, VALDRA_HEADER_DESTINATION the include folder below the prefix.
cmake_policy(VERSION 3.25)

file(GLOB_RECURSE headers RELATIVE ${VALDRA_HEADER_SOURCE} ${VALDRA_HEADER_SOURCE}/valdra/*.h)
list(FILTER headers EXCLUDE REGEX "/internal/")
set(installed ${headers})
set(pending ${headers})
while(pending)
  list(POP_FRONT pending header)
  file(STRINGS ${VALDRA_HEADER_SOURCE}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"valdra/.*/internal/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(NOT included IN_LIST installed)
      list(APPEND installed ${included})
      list(APPEND pending ${included})
    endif()
  endforeach()
endwhile()
if(IS_ABSOLUTE ${VALDRA_HEADER_DESTINATION})
  set(destination ${VALDRA_HEADER_DESTINATION})
else()
  set(destination ${CMAKE_INSTALL_PREFIX}/${VALDRA_HEADER_DESTINATION})
endif()
list(SORT installed)
foreach(header IN LISTS installed)
  get_filename_component(folder ${header} DIRECTORY)
  file(INSTALL ${VALDRA_HEADER_SOURCE}/${header} DESTINATION ${destination}/${folder})
endforeach()
