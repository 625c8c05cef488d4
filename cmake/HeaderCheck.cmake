# Every header compiles on its own. Sources compile in batches and with precompiled headers, so a header that
# forgets an include still builds wherever an earlier source of its batch, or the precompiled header, brought
# what it needs. Here each header is compiled alone, included twice (which also checks its include guard),
# with its target's include folders and definitions and neither a batch nor a precompiled header. No code is
# generated worth optimising, so these objects are compiled without optimisation or debug information.
option(PEDALWICK_CHECK_HEADERS "Compile every header on its own" ${PEDALWICK_BUILD_TESTS})

# Checks the given headers against the include folders, definitions and usage requirements of `target`.
function(pedalwick_check_headers target)
  if(NOT PEDALWICK_CHECK_HEADERS)
    return()
  endif()
  set(check ${target}_header_check)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${check}")
  set(sources "")
  foreach(header ${ARGN})
    file(RELATIVE_PATH from_source_dir "${CMAKE_SOURCE_DIR}" "${header}")
    string(MAKE_C_IDENTIFIER "${from_source_dir}" name)
    # Named relative to the generated file, so clones in other folders share the objects through ccache.
    file(RELATIVE_PATH relative "${dir}" "${header}")
    _pedalwick_write_if_changed("${dir}/${name}.cpp" "#include \"${relative}\"\n#include \"${relative}\"\n")
    list(APPEND sources "${dir}/${name}.cpp")
  endforeach()
  add_library(${check} OBJECT ${sources})
  set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${check} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  else()
    target_link_libraries(${check} PRIVATE ${target})
  endif()
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -O0 -g0)
endfunction()
