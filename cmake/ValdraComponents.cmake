# The library's components: one library target per layer, each linking only
# the layers below it and its own dependencies.
#
#   Core          exceptions, type information, monitors, Assert   (Threads)
#   ByteDomain    byte arrays and frame checks                     Core
#   Log           the logging facade                               Core, log4cxx
#   Sundry        system helpers, management data, name lookup     Core
#   ServiceModel  data contracts, XML, hosting, the transports     Core, Log,
#                                                                  pugixml, Boost.Beast, OpenSSL
#   WCF           typed fault handling                             ServiceModel, Log
#   Assertions    the object-graph assertion                       Core
#
# The layers are enforced when the library and its users build: every
# component sees the headers of its own layer and of the components it links,
# and no others. Its headers are staged as links below
# <build>/include/components/<Component>/valdra/..., which is its include
# folder, so an #include of a layer that a target does not link fails to
# compile instead of failing (or not) later at link time.

set(VALDRA_STAGED_HEADERS ${CMAKE_CURRENT_BINARY_DIR}/include/components)
set(VALDRA_SOURCE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/src/valdra)
set(VALDRA_COMPONENTS "")

# valdra_component(<Component> HEADER <umbrella> FOLDERS <folder>... [FILES_OF <folder>...]
#                  [PUBLIC <target>...] [PRIVATE <target>...] [PC_REQUIRES <pkg>...])
#
# HEADER is the component's header for users below src/valdra (wcf.h:
# <valdra/wcf.h>), which includes what its examples need. FOLDERS are
# folders below src/valdra the component owns whole (with their
# subfolders); FILES_OF are folders of which it owns only the files at the
# top, their subfolders belonging to other components (platform/ itself).
# PUBLIC and PRIVATE are linked as target_link_libraries does; PC_REQUIRES
# are the pkg-config modules of its private dependencies, PC_LIBS other
# flags its users link with.
function(valdra_component name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER" "FOLDERS;FILES_OF;PUBLIC;PRIVATE;PC_REQUIRES;PC_LIBS")
  string(TOLOWER ${name} lower)
  set(target valdra_${lower})
  set(stage ${VALDRA_STAGED_HEADERS}/${name})
  file(REMOVE_RECURSE ${stage})  # links of headers that are gone go too

  set(sources "")
  file(MAKE_DIRECTORY ${stage}/valdra)
  file(CREATE_LINK ${VALDRA_SOURCE_ROOT}/${arg_HEADER} ${stage}/valdra/${arg_HEADER} SYMBOLIC)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${VALDRA_SOURCE_ROOT}/${folder}/*.cpp)
    list(APPEND sources ${found})
    get_filename_component(parent ${stage}/valdra/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${VALDRA_SOURCE_ROOT}/${folder} ${stage}/valdra/${folder} SYMBOLIC)
  endforeach()
  foreach(folder IN LISTS arg_FILES_OF)
    file(GLOB found CONFIGURE_DEPENDS ${VALDRA_SOURCE_ROOT}/${folder}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB headers CONFIGURE_DEPENDS ${VALDRA_SOURCE_ROOT}/${folder}/*.h)
    file(MAKE_DIRECTORY ${stage}/valdra/${folder})
    foreach(header IN LISTS headers)
      get_filename_component(file_name ${header} NAME)
      file(CREATE_LINK ${header} ${stage}/valdra/${folder}/${file_name} SYMBOLIC)
    endforeach()
  endforeach()

  add_library(${target} ${sources})
  add_library(Valdra::${name} ALIAS ${target})
  # Symbols are hidden unless a header marks them VALDRA_TOOLKIT_EXPORT (the
  # public API, and the few internal pieces its inline code calls), so each
  # shared library's interface is the documented one.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME valdra-toolkit-${lower} EXPORT_NAME ${name} POSITION_INDEPENDENT_CODE ON
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    DEFINE_SYMBOL valdra_toolkit_EXPORTS)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${stage}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE $<BUILD_INTERFACE:valdra_build_flags> ${arg_PRIVATE})
  # The staged links must not show in the paths the code records: a raising
  # site in a header names src/valdra/..., as without the staging.
  target_compile_options(valdra_build_flags INTERFACE "-fmacro-prefix-map=${stage}/=src/")

  # The pkg-config module of the component: the components it links, and
  # its private dependencies where a static library must name them.
  set(requires "")
  foreach(dependency IN LISTS arg_PUBLIC arg_PRIVATE)
    if(dependency MATCHES "^valdra_(.+)$")
      list(APPEND requires valdra-toolkit-${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(BUILD_SHARED_LIBS)
    set(VALDRA_PC_REQUIRES_PRIVATE ${arg_PC_REQUIRES})
  else()
    list(APPEND requires ${arg_PC_REQUIRES})
    set(VALDRA_PC_REQUIRES_PRIVATE "")
  endif()
  list(JOIN requires " " VALDRA_PC_REQUIRES)
  list(JOIN VALDRA_PC_REQUIRES_PRIVATE " " VALDRA_PC_REQUIRES_PRIVATE)
  set(VALDRA_PC_NAME valdra-toolkit-${lower})
  set(VALDRA_PC_DESCRIPTION "Valdra.Common.Toolkit, component ${name}")
  list(JOIN arg_PC_LIBS " " extra_libs)
  set(VALDRA_PC_LIBS "-lvaldra-toolkit-${lower} ${extra_libs}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/valdra-toolkit.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/valdra-toolkit-${lower}.pc @ONLY)

  set(VALDRA_COMPONENTS ${VALDRA_COMPONENTS} ${name} PARENT_SCOPE)
endfunction()
