# valdra_relative_source_paths(<target> [ROOT <dir>])
#
# Makes the source paths that <target>'s code records relative to ROOT (by
# default the calling project's source folder): the file of a
# Platform::Exception's stack trace, which travels in fault details to every
# client, and the location of a log record. With it a fault reads
# "at Shop.ShopService::Get(int) in src/FaultService.cpp:line 49" instead of
# naming the build machine's folders; the file and line stay.
#
# It maps the prefix with -fmacro-prefix-map (GCC 8, clang 10 and later),
# which moves __FILE__ and std::source_location; debug information keeps
# its paths, so debuggers still find the sources.
function(valdra_relative_source_paths target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "valdra_relative_source_paths: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_ROOT)
    set(arg_ROOT "${PROJECT_SOURCE_DIR}")
  endif()
  get_filename_component(root "${arg_ROOT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} INTERFACE "-fmacro-prefix-map=${root}/=")
  else()
    target_compile_options(${target} PRIVATE "-fmacro-prefix-map=${root}/=")
  endif()
endfunction()
