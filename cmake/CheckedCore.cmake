# Builds the core a second time with clang, AddressSanitizer and UndefinedBehaviorSanitizer, together with
# the libFuzzer targets, and registers those binaries as tests of this tree.
include(ExternalProject)
find_program(CLANGXX clang++ REQUIRED)

set(checked_dir ${CMAKE_BINARY_DIR}/checked-core)
ExternalProject_Add(checked_core
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${checked_dir}
  CMAKE_ARGS
    -DCMAKE_CXX_COMPILER=${CLANGXX}
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -gline-tables-only"
    -DPEDALWICK_BUILD_APP=OFF
    -DPEDALWICK_SANITIZE=ON
    -DPEDALWICK_FUZZ=ON
    -DPEDALWICK_REGISTER_TESTS=OFF
    -DPEDALWICK_CHECK_HEADERS=OFF
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

add_test(NAME core.sanitized COMMAND ${checked_dir}/core/tests/core_tests --gtest_brief=1)
set_tests_properties(core.sanitized PROPERTIES LABELS unit
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

set(PEDALWICK_FUZZ_SECONDS 10 CACHE STRING "How long each fuzz target runs in the test run")
# Each target lies in the checked tree's folder of its source, its seeds in corpus/<target> beside the source.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/fuzz/*_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/main/*/fuzz/*_fuzz.cpp)
foreach(source ${fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  get_filename_component(folder ${source} DIRECTORY)
  file(RELATIVE_PATH folder_in_tree ${CMAKE_SOURCE_DIR} ${folder})
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzz-target ${checked_dir}/${folder_in_tree}/${name}
            ${folder}/corpus/${name} ${PEDALWICK_FUZZ_SECONDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endforeach()
